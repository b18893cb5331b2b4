// The card recogniser: detection with 100 and 1,000 targets, tracking as the app runs it (and the
// tracker alone), and the plain ORB pipeline (vision/OrbBaseline.h) on the same frames. One core
// (cv::setNumThreads(1)). BM_Figures prints recall, false detections, corner error and time per frame for
// both.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <thread>

#include "platform/tracking/vision/Evaluation.h"
#include "platform/tracking/vision/OrbBaseline.h"
#include "platform/tracking/vision/Recognizer.h"
#include "platform/tracking/vision/ViewGenerator.h"

namespace vision = platform::vision;

namespace {

constexpr std::uint64_t kSeed = 2024;
constexpr int kFrames = 40;

const std::vector<cv::Mat>& Cards(int n) {
    static std::map<int, std::vector<cv::Mat>> cache;
    auto& cards = cache[n];
    for (int i = int(cards.size()); i < n; ++i) cards.push_back(vision::GenerateCard(i));
    return cards;
}

std::vector<platform::TargetDefinition> Definitions(const std::vector<cv::Mat>& cards) {
    std::vector<platform::TargetDefinition> defs;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        platform::TargetDefinition t;
        t.name = fmt::format("card{:04}", i);
        t.width = 0.1f;
        cv::Mat rgba;
        cv::cvtColor(cards[i], rgba, cv::COLOR_BGR2RGBA);
        t.pixelWidth = rgba.cols;
        t.pixelHeight = rgba.rows;
        t.rgba.assign(rgba.data, rgba.data + rgba.total() * 4);
        defs.push_back(std::move(t));
    }
    return defs;
}

vision::Recognizer& Detecting(int n) {
    static std::map<int, std::unique_ptr<vision::Recognizer>> cache;
    auto& r = cache[n];
    if (!r) {
        cv::setNumThreads(1);
        r = std::make_unique<vision::Recognizer>();
        std::string error;
        r->AddDataSet("bench", Definitions(Cards(n)), error);
        vision::RecognizerOptions o;
        o.trackBetweenFrames = false;
        r->SetOptions(o);
        r->Process(cv::Mat(8, 8, CV_8UC1, cv::Scalar(0)), 0);
    }
    return *r;
}

vision::OrbBaseline& Peer(int n) {
    static std::map<int, std::unique_ptr<vision::OrbBaseline>> cache;
    auto& p = cache[n];
    if (!p) {
        cv::setNumThreads(1);
        p = std::make_unique<vision::OrbBaseline>();
        p->SetTargets(Cards(n));
    }
    return *p;
}

// The same views for every detection benchmark with n targets.
const std::vector<cv::Mat>& Views(int n) {
    static std::map<int, std::vector<cv::Mat>> cache;
    auto& views = cache[n];
    if (views.empty()) {
        vision::ViewGenerator g(kSeed);
        for (int i = 0; i < kFrames; ++i) views.push_back(g.Next(Cards(n)).frame);
    }
    return views;
}

void BM_Detect(benchmark::State& state) {
    int n = int(state.range(0));
    auto& r = Detecting(n);
    auto& views = Views(n);
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(r.Process(views[i++ % views.size()], 0));
}
BENCHMARK(BM_Detect)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_PeerDetect(benchmark::State& state) {
    int n = int(state.range(0));
    auto& p = Peer(n);
    auto& views = Views(n);
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(p.Find(views[i++ % views.size()]));
}
BENCHMARK(BM_PeerDetect)->Arg(100)->Unit(benchmark::kMillisecond);
// Tens of seconds a frame: one run.
BENCHMARK(BM_PeerDetect)->Arg(1000)->Iterations(2)->Repetitions(1)->Unit(benchmark::kMillisecond);

// A card moving smoothly over a fixed background: `count` cards in a grid, each drifting and turning a
// little from frame to frame (forth and back, so the sequence can loop without a jump).
std::vector<cv::Mat> Sequence(int count, int frames) {
    cv::RNG rng(kSeed);
    cv::Mat background = vision::ClutterImage(cv::Size(640, 480), rng);
    auto& cards = Cards(std::max(count, 1));
    int cols = count == 1 ? 1 : count <= 4 ? 2 : 5, rows = (count + cols - 1) / cols;
    std::vector<cv::Mat> out;
    for (int f = 0; f < frames; ++f) {
        double t = double(f) / frames;
        cv::Mat frame = background.clone();
        for (int c = 0; c < count; ++c) {
            vision::CardPlacement p;
            float cw = 640.f / cols, ch = 480.f / rows;
            float amp = count <= 4 ? 6.f : 3.f;
            p.centre = cv::Point2f(cw * (c % cols + 0.5f) + amp * float(std::sin(2 * CV_PI * t)),
                                   ch * (c / cols + 0.5f) + amp * float(std::cos(2 * CV_PI * t)));
            p.area = count == 1 ? 0.25 : count <= 4 ? 0.09 : 0.03;
            p.rotationDegrees = (count <= 4 ? 10 : 3) * std::sin(2 * CV_PI * t) + (c % 3) * 4;
            p.tiltDegrees = (count <= 4 ? 15 : 5) + 10 * std::sin(2 * CV_PI * t);
            p.tiltAxisDegrees = 30;
            vision::DrawCard(frame, cards[c], vision::PlaceCard(cards[c].size(), frame.size(), p));
        }
        out.push_back(frame);
    }
    return out;
}

// The AR scene's simultaneous-target hint (its SetSimultaneousTarget component).
constexpr int kSceneHint = 4;

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Frames in which `count` cards are tracked, once all are found. `appConfiguration`: the AR scene's hint,
// the default detection schedule and the look for new cards on the worker, as the app runs, with frames
// coming at the camera's 30 a second (the time between them is not counted: what is measured is the time
// Process keeps the calling thread); otherwise the hint is the card count and detection is switched off
// once all are found (the tracker alone, a configuration the app never runs).
void Track(benchmark::State& state, int count, bool appConfiguration) {
    cv::setNumThreads(1);
    auto frames = Sequence(count, 60);
    vision::Recognizer r;
    std::string error;
    r.AddDataSet("bench", Definitions(Cards(count)), error);
    vision::RecognizerOptions o;
    o.maxSimultaneous = appConfiguration ? kSceneHint : count;
    o.detectOnWorker = appConfiguration;
    r.SetOptions(o);
    std::size_t i = 0;
    double seconds = 0;
    for (int warm = 0; warm < 200; ++warm) {
        auto found = r.Process(frames[i++ % frames.size()], seconds += 1.0 / 30);
        if (int(found.size()) >= count) break;
    }
    if (!appConfiguration) {
        o.detectEveryNFrames = 1000000;
        r.SetOptions(o);
    }
    std::size_t tracked = 0, measured = 0;
    std::vector<double> ms;
    const auto framePeriod = std::chrono::microseconds(1000000 / 30);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        auto found = r.Process(frames[i++ % frames.size()], seconds += 1.0 / 30);
        auto end = std::chrono::steady_clock::now();
        double elapsed = std::chrono::duration<double>(end - start).count();
        if (appConfiguration) std::this_thread::sleep_until(start + framePeriod);
        state.SetIterationTime(elapsed);
        ms.push_back(1000 * elapsed);
        tracked += found.size();
        ++measured;
    }
    state.counters["tracked"] = measured ? double(tracked) / measured : 0;
    state.counters["median_ms"] = Median(ms);
}

// As the app runs: the scene's hint, the default detection schedule, 1 or 4 cards in view.
void BM_Track(benchmark::State& state) {
    Track(state, int(state.range(0)), true);
}
BENCHMARK(BM_Track)->Arg(1)->Arg(4)->UseManualTime()->Unit(benchmark::kMillisecond);

// The tracker alone: detection switched off once every card is found; not a configuration the app runs.
void BM_TrackerAlone(benchmark::State& state) {
    Track(state, int(state.range(0)), false);
}
BENCHMARK(BM_TrackerAlone)->Arg(1)->Arg(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// Recall, false detections, corner error and time per frame, ours and the peer's, on the same views (the
// peer is slow: it sees the first views only, and ours are given for those views too). One run each,
// whatever --benchmark_repetitions says.
void BM_Figures(benchmark::State& state) {
    int n = int(state.range(0));
    const int frames = 300, peerFrames = n >= 1000 ? 8 : 60;
    vision::EvalSummary ours, oursSame, peer;
    auto& r = Detecting(n);
    auto find = [&](const cv::Mat& f) {
        std::vector<vision::FoundCard> out;
        for (auto& t : r.Process(f, 0)) out.push_back({std::stoi(t.name.substr(4)), t.corners});
        return out;
    };
    for (auto _ : state) {
        ours = vision::Evaluate(Cards(n), find, frames, kSeed + 1);
        oursSame = vision::Evaluate(Cards(n), find, peerFrames, kSeed + 1);
        peer = vision::Evaluate(
            Cards(n), [&](const cv::Mat& f) { return Peer(n).Find(f); }, peerFrames, kSeed + 1);
    }
    auto put = [&](const char* who, const vision::EvalSummary& s) {
        state.counters[fmt::format("{}_recall", who)] = s.recall;
        state.counters[fmt::format("{}_false", who)] = s.falseRate;
        state.counters[fmt::format("{}_corner_px", who)] = s.medianCornerError;
        state.counters[fmt::format("{}_ms", who)] = s.medianMs;
        fmt::print(
            stderr,
            "{} targets, {}: recall {:.1f}% ({}/{}), all views {:.1f}%, false {:.2f}% ({}/{}), wrong {}, "
            "median corner error {:.2f} px, median {:.2f} ms/frame over {} frames\n",
            n, who, 100 * s.recall, s.found, s.eligible, 100 * s.recallAll, 100 * s.falseRate, s.falseFrames,
            s.emptyFrames, s.wrong, s.medianCornerError, s.medianMs, s.frames);
    };
    put("ours", ours);
    put("ours_same", oursSame);
    put("peer", peer);
    state.counters["speedup"] = oursSame.medianMs > 0 ? peer.medianMs / oursSame.medianMs : 0;
    fmt::print(stderr, "{} targets: ours {:.1f}x faster than the peer per frame (median, same frames)\n", n,
               state.counters["speedup"].value);
}
BENCHMARK(BM_Figures)->Arg(100)->Arg(1000)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

// The same on the harder views: cards cut from photographs sharing a series design, photographed
// backgrounds, motion blur, glare and a hand (Evaluation.h), ours and the peer on the same views; then
// ours on sequences, as the app runs it.
void BM_HarderFigures(benchmark::State& state) {
    std::string error;
    auto set = vision::MakeHarderSet({}, error);
    if (!set) {
        state.SkipWithError(error.c_str());
        return;
    }
    cv::setNumThreads(1);
    vision::ViewOptions views;
    views.backgrounds = set->backgrounds;
    views.realistic = true;
    vision::Recognizer r;
    r.AddDataSet("bench", Definitions(set->cards), error);
    vision::RecognizerOptions o;
    o.trackBetweenFrames = false;
    r.SetOptions(o);
    r.Process(cv::Mat(8, 8, CV_8UC1, cv::Scalar(0)), 0);
    vision::OrbBaseline peer;
    peer.SetTargets(set->cards);
    auto ours = [&](const cv::Mat& f) {
        std::vector<vision::FoundCard> out;
        for (auto& t : r.Process(f, 0)) out.push_back({std::stoi(t.name.substr(4)), t.corners});
        return out;
    };
    const int frames = 300;
    vision::EvalSummary mine, theirs;
    vision::SequenceSummary sequences;
    for (auto _ : state) {
        mine = vision::Evaluate(set->cards, ours, frames, kSeed + 2, views);
        theirs = vision::Evaluate(
            set->cards, [&](const cv::Mat& f) { return peer.Find(f); }, frames, kSeed + 2, views);
        o.trackBetweenFrames = true;
        o.maxSimultaneous = kSceneHint;
        r.SetOptions(o);
        sequences = vision::EvaluateSequences(
            set->cards, [&] { r.Reset(); },
            [&](const cv::Mat& f, double t) {
                std::vector<vision::FoundCard> out;
                for (auto& x : r.Process(f, t)) out.push_back({std::stoi(x.name.substr(4)), x.corners});
                return out;
            },
            20, kSeed + 3, views);
    }
    for (auto [who, s] : {std::pair{"ours", &mine}, std::pair{"peer", &theirs}}) {
        state.counters[fmt::format("{}_recall", who)] = s->recall;
        state.counters[fmt::format("{}_false", who)] = s->falseRate;
        state.counters[fmt::format("{}_wrong", who)] = s->frames ? double(s->wrong) / s->frames : 0;
        state.counters[fmt::format("{}_corner_px", who)] = s->medianCornerError;
        state.counters[fmt::format("{}_ms", who)] = s->medianMs;
        fmt::print(
            stderr,
            "harder views, {} cards, {}: recall {:.1f}% ({}/{}), false {:.2f}% ({}/{}), wrong {:.2f}% of "
            "frames, median corner error {:.2f} px, median {:.2f} ms/frame\n",
            set->cards.size(), who, 100 * s->recall, s->found, s->eligible, 100 * s->falseRate,
            s->falseFrames, s->emptyFrames, s->frames ? 100.0 * s->wrong / s->frames : 0,
            s->medianCornerError, s->medianMs);
        for (auto& c : s->conditions)
            if (c.views)
                fmt::print(stderr, "    {:<16} {:5.1f}% ({}/{})\n", c.name, 100.0 * c.found / c.views,
                           c.found, c.views);
    }
    fmt::print(
        stderr,
        "harder sequences, ours: found in {}/{} frames showing the card, {} frames with a card not in view, "
        "median frames to first detection {:.0f}, worst ghost {:.0f} frames, median error 3 frames into a "
        "fast move {:.2f} px\n",
        sequences.foundFrames, sequences.cardFrames, sequences.wrongFrames, sequences.medianFramesToFirst,
        sequences.worstGhost, sequences.medianErrorAfterMove);
    state.counters["seq_worst_ghost"] = sequences.worstGhost;
    state.counters["seq_frames_to_first"] = sequences.medianFramesToFirst;
    state.counters["seq_error_after_move"] = sequences.medianErrorAfterMove;
}
BENCHMARK(BM_HarderFigures)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
