// Question files, read as the game controllers read them, and written back.
#include "fuzz/FuzzSupport.h"
#include "quiz/trivia/QuestionFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Zelvora::QuestionFileRead read;
    std::string error;
    if (Zelvora::ReadQuestionFile(fuzzing::Text(data, size), 4, read, error)) {
        std::string again =
            Zelvora::WriteQuestionFile(read.questions, Zelvora::QuestionFileStyle::Controller);
        Zelvora::QuestionFileRead reread;
        Zelvora::ReadQuestionFile(again, 4, reread, error);
    }
    fuzzing::Forget();
    return 0;
}
