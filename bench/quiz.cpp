// Question files of 10,000 questions: LoadXml and SaveXml, and, in the same run, Python's
// xml.etree.ElementTree parsing the same file, as the yardstick LoadXml is measured against.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/storage/Files.h"
#include "quiz/trivia/QuestionFile.h"

namespace {
namespace fs = std::filesystem;
using namespace Zelvora;

constexpr int kQuestions = 10000;

std::vector<Question> MakeQuestions() {
    std::vector<Question> list;
    list.reserve(kQuestions);
    for (int i = 0; i < kQuestions; ++i) {
        Question& q = list.emplace_back();
        q.question =
            "Question number " + std::to_string(i) + ": which of these answers is the right one & why?";
        q.imageURL = "https://cdn.example.org/quiz/pictures/" + std::to_string(i % 97) + ".png";
        for (int k = 0; k < 4; ++k) {
            Answer& a = q.answers.emplace_back();
            a.answer = "Answer " + std::to_string(k + 1) + " of question " + std::to_string(i);
            a.isCorrect = k == i % 4;
        }
        q.followup = "The right answer was number " + std::to_string(i % 4 + 1) + ".";
        q.bonus = float(100 * (1 + i % 5));
        q.time = 10.5f;
    }
    return list;
}

const std::string& FileText() {
    static const std::string text = WriteQuestionFile(MakeQuestions(), QuestionFileStyle::Controller);
    return text;
}

// As a game controller does it: the file's questions replace the list it holds.
void LoadXml10000(benchmark::State& state) {
    const std::string& text = FileText();
    std::vector<Question> list;
    for (auto _ : state) {
        if (!LoadQuestionsInto(list, text, false, 4, true, "bench"))
            state.SkipWithError("the file did not load");
        benchmark::DoNotOptimize(list.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
    state.counters["questions"] = kQuestions;
}
BENCHMARK(LoadXml10000)->Unit(benchmark::kMillisecond);

void SaveXml10000(benchmark::State& state) {
    const std::vector<Question> list = MakeQuestions();
    for (auto _ : state) benchmark::DoNotOptimize(WriteQuestionFile(list, QuestionFileStyle::Controller));
}
BENCHMARK(SaveXml10000)->Unit(benchmark::kMillisecond);

// Python parses the same file (read and parsed, every record and answer visited) 15 times; the median
// is reported in milliseconds, with LoadXml's median of the same run beside it as a ratio.
void PythonElementTree10000(benchmark::State& state) {
    std::string name = "/tmp/quorrel-bench-quiz-XXXXXX";
    if (!::mkdtemp(name.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const fs::path file = fs::path(name) / "questions.xml";
    engine::WriteFileAtomic(file, FileText());
    const std::string command =
        "python3 -c \"import sys, time, statistics, xml.etree.ElementTree as ET\n"
        "times = []\n"
        "for _ in range(15):\n"
        "    t = time.perf_counter()\n"
        "    root = ET.parse(sys.argv[1]).getroot()\n"
        "    n = sum(len(list(r.find('Answers'))) for r in root.iter('record'))\n"
        "    times.append((time.perf_counter() - t) * 1000)\n"
        "print(statistics.median(times))\" " +
        file.string();
    double pythonMs = 0;
    for (auto _ : state) {
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe || std::fscanf(pipe, "%lf", &pythonMs) != 1) state.SkipWithError("python3 did not answer");
        if (pipe) ::pclose(pipe);
    }
    // LoadXml's own median over as many runs, measured here so both numbers come from this run.
    std::vector<double> ours;
    std::vector<Question> list;
    for (int i = 0; i < 3; ++i)
        LoadQuestionsInto(list, FileText(), false, 4, true, "bench");  // warm, as Python's runs are
    for (int i = 0; i < 15; ++i) {
        auto t = std::chrono::steady_clock::now();
        LoadQuestionsInto(list, FileText(), false, 4, true, "bench");
        ours.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count());
    }
    std::nth_element(ours.begin(), ours.begin() + 7, ours.end());
    state.counters["python_ms"] = pythonMs;
    state.counters["loadxml_ms"] = ours[7];
    state.counters["loadxml_vs_python"] = pythonMs > 0 ? ours[7] / pythonMs : 0;
    std::error_code ec;
    fs::remove_all(name, ec);
}
BENCHMARK(PythonElementTree10000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
