#pragma once
// What the front end adds for the trivia quiz: commands that answer the question on screen without
// knowing where the shuffle put its answers, and a seed for the quiz's source of chance, so that a
// script can play a whole game and repeat it exactly.
namespace quorrel {

// Once per process: adds `quiz answer right|wrong`, `quiz continue`, `quiz play right|wrong` and
// `quiz seed N` to the command language (docs/play.md).
void AddQuizCommands();

}  // namespace quorrel
