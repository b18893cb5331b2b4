#pragma once
// Question files: the XML documents (root "data-set", one "record" per question) that game controllers
// and categories read with LoadXml and write with SaveXml. The layout is described in docs/formats.md.
#include <string>
#include <string_view>
#include <vector>

#include "quiz/trivia/Types.h"

namespace Zelvora {

struct QuestionFileRead {
    std::vector<Question> questions;
    // The highest answer position (from 0) at or beyond the answer-button count; 0 when none is.
    int highestExtraAnswer = 0;
};

// Reads every "record" of the document, in document order. The text must be UTF-8 (a file declaring
// ISO-8859-1 is converted) and nest no deeper than a few hundred elements. False, with `error` set, when
// it is not, when it is not well-formed XML or a number or a "correct" value cannot be read; `out` is
// then unspecified.
// `answerButtons` below 0 skips the count of answers beyond the buttons.
bool ReadQuestionFile(std::string_view xml, int answerButtons, QuestionFileRead& out, std::string& error);

// Controller: every picture and sound is written by web address when it has one, else by resource
// name. Category: only the question's picture may be a web address; every other picture and sound is
// written by resource name, or left out.
enum class QuestionFileStyle { Controller, Category };
std::string WriteQuestionFile(const std::vector<Question>& questions, QuestionFileStyle style);

// LoadXml as controllers and categories do it: the file's questions replace `list`, or follow it with
// `append`. Records the game cannot play (no answers, no correct answer, and with `needsTime` a Time
// that is missing, zero or negative) are left out with one warning each. A file that cannot be read or
// has no playable record is refused: the error is logged (naming `who`), `list` is left as it was and
// false returned. With `answerButtons` >= 0, answers beyond the buttons are warned about.
bool LoadQuestionsInto(std::vector<Question>& list, std::string_view xml, bool append, int answerButtons,
                       bool needsTime, std::string_view who);

// Leaves out the questions the game cannot play, with one warning each naming the record (from 1) and
// its question; returns how many were left out.
std::size_t KeepPlayable(std::vector<Question>& questions, bool needsTime, std::string_view who);

// The name a built-in picture or clip is written by: its resource path below "Images/" or "Sounds/",
// so that reading the file again finds the same resource.
std::string PictureName(const Picture& picture);
std::string ClipName(const Clip& clip);

// The built-in resource named by a question file; null, without a message, when there is none.
Picture BuiltInPicture(std::string_view name);
Clip BuiltInClip(std::string_view name);

}  // namespace Zelvora
