/*
 * Builds, as JSON text, a whole quiz scene that a test can load without a scene file. The work
 * goes from small parts to the whole: player slots, result rows and answer buttons are made in
 * loops, the controller's fields are laid over defaults, and everything is nested under one Canvas
 * and dumped to a string. Controller fields refer to scene objects by path, so names in the tree
 * and paths in the fields must change together. A separate helper makes single questions in JSON.
 */
#pragma once
// A complete trivia screen for the controller tests: question panel, four answer buttons, timer, bonus,
// three player slots with lives counters, progress strip, game-over, victory and enlarged-picture
// screens. The controller's fields are merged over sensible test defaults (nothing shuffled).
#include <nlohmann/json.hpp>
#include <string>

namespace quiztest {

// Answers are named after the question and their index, so tests can tell them apart: Q("Cap", 5,
// 1, 3) gives Cap/0, Cap/1 and Cap/2, with Cap/1 marked correct. The index counts from 0, and one
// outside the range leaves the question with no correct answer.
inline nlohmann::json Q(const std::string& text, float bonus, int correct = 0, int answers = 4,
                        float time = 10) {
    // The answers start as an explicit empty array, so a question made with none still carries an
    // array and not null.
    nlohmann::json q = {
        {"question", text}, {"bonus", bonus}, {"time", time}, {"answers", nlohmann::json::array()}};
    for (int i = 0; i < answers; ++i)
        q["answers"].push_back({{"answer", text + "/" + std::to_string(i)}, {"isCorrect", i == correct}});
    return q;
}

inline std::string GameScene(const nlohmann::json& controller) {
    using nlohmann::json;
    // Makes an object with a single Text component. json::array is spelled out here and below
    // because nlohmann reads a brace list of pairs that begin with strings as an object, so a bare
    // list may not become the array that was meant.
    auto text = [](const std::string& name, const std::string& value = "") {
        return json{{"name", name}, {"components", json::array({{{"type", "Text"}, {"text", value}}})}};
    };
    json players = json::array();
    json slots = json::array();
    json rows = json::array();
    // One pass fills three lists, so that each player entry has its slot on the screen and its row
    // on the victory screen. Numbering starts at 1, as in Player1 and Row1.
    for (int i = 1; i <= 3; ++i) {
        // This path must match the tree built below: for i = 2, Canvas/PlayersObject/Player2 with
        // its children Name, Score and Lives. The player's own name is P2, which keeps it distinct
        // from the object's name.
        std::string slot = "Canvas/PlayersObject/Player" + std::to_string(i);
        players.push_back({{"name", "P" + std::to_string(i)},
                           {"nameText", slot + "/Name"},
                           {"scoreText", slot + "/Score"},
                           {"livesBar", slot + "/Lives"}});
        slots.push_back(
            {{"name", "Player" + std::to_string(i)},
             {"children",
              json::array({text("Name"),
                           text("Score"),
                           {{"name", "Lives"},
                            {"components",
                             json::array({{{"type", "Image"}}, {{"type", "UIRect"}, {"size", {90, 10}}}})},
                            {"children", json::array({text("Text")})}}})}});
        rows.push_back({{"name", "Row" + std::to_string(i)},
                        {"components", json::array({{{"type", "Text"}}})},
                        {"children", json::array({text("Score"), {{"name", "WinnerIcon"}}})}});
    }
    json answers = json::array();
    // Four buttons exist however many answers a question has, so a test with fewer answers has
    // buttons left over.
    for (int i = 1; i <= 4; ++i)
        answers.push_back(
            {{"name", "Answer" + std::to_string(i)},
             {"components", json::array({{{"type", "Button"}}})},
             {"children",
              json::array(
                  {text("Text"), {{"name", "Image"}, {"components", json::array({{{"type", "Image"}}})}}})}});
    // Question order, answer order and repetition are fixed here so that results are predictable.
    // One player is set although three slots exist, so a test for more must raise numberOfPlayers
    // itself.
    json fields = {{"type", "ZelGameController"},
                   {"players", players},
                   {"numberOfPlayers", 1},
                   {"randomizeQuestions", false},
                   {"randomizeAnswers", false},
                   {"dontRepeatQuestions", false},
                   {"questionObject", "Canvas/Question"},
                   {"bonusObject", "Canvas/Bonus"},
                   {"gameOverCanvas", "Canvas/GameOver"},
                   {"victoryCanvas", "Canvas/Victory"},
                   {"largerImageCanvas", "Canvas/Larger"}};
    // The merge works on whole top-level keys: passing players replaces the entire list, while
    // numberOfPlayers changes that one value. The argument must be a JSON object, as update throws
    // on null, so a test without changes passes json::object(). This has to happen before the
    // scene is built, which copies the fields.
    fields.update(controller);
    // GameOver, Victory and Larger start inactive, so a test that sees one of them shown knows
    // that something opened it. In the same way, the sound source and the bonus animation are set
    // not to play by themselves.
    json scene = {
        {"objects",
         json::array(
             {{{"name", "GameController"}, {"tag", "GameController"}, {"components", json::array({fields})}},
              {{"name", "SoundSource"},
               {"tag", "Sound"},
               {"components", json::array({{{"type", "AudioSource"}, {"playOnAwake", false}}})}},
              {{"name", "Canvas"},
               {"children",
                json::array(
                    {{{"name", "Question"},
                      {"children", json::array({text("Text"),
                                                {{"name", "Image"},
                                                 {"components",
                                                  json::array({{{"type", "Image"}}, {{"type", "UIRect"}}})}},
                                                {{"name", "Video"}},
                                                {{"name", "ButtonPlaySound"},
                                                 {"components", json::array({{{"type", "Button"}}})}}})}},
                     {{"name", "Bonus"},
                      {"components", json::array({{{"type", "Animation"},
                                                   {"clipName", "Bonus"},
                                                   {"clipLength", 0.5},
                                                   {"playAutomatically", false}}})},
                      {"children", json::array({text("Text")})}},
                     {{"name", "Answers"}, {"children", answers}},
                     {{"name", "TimerIcon"},
                      {"children",
                       json::array({{{"name", "Bar"}, {"components", json::array({{{"type", "Image"}}})}},
                                    text("Text")})}},
                     {{"name", "PlayersObject"}, {"children", slots}},
                     {{"name", "ProgressObject"},
                      {"components", json::array({{{"type", "GridLayoutGroup"}, {"cellSize", {40, 40}}}})},
                      {"children", json::array({{{"name", "Tab"},
                                                 {"components", json::array({{{"type", "Image"}}})},
                                                 {"children", json::array({text("Text")})}},
                                                text("Text")})}},
                     {{"name", "GameOver"},
                      {"active", false},
                      {"children",
                       json::array({{{"name", "ScoreTexts"},
                                     {"children", json::array({text("TextScore", "Score:"),
                                                               text("TextHighScore", "Best:")})}}})}},
                     {{"name", "Victory"},
                      {"active", false},
                      {"children",
                       json::array({{{"name", "ScoreTexts"},
                                     {"children", json::array({text("TextScore", "Score:"),
                                                               text("TextHighScore", "Best:"),
                                                               {{"name", "Players"}, {"children", rows}},
                                                               text("TextProgress")})}},
                                    text("TextResult")})}},
                     {{"name", "Larger"},
                      {"active", false},
                      {"children",
                       json::array({{{"name", "Image"}, {"components", json::array({{{"type", "Image"}}})}},
                                    {{"name", "Video"}}})}}})}}})}};
    return scene.dump();
}

}  // namespace quiztest
