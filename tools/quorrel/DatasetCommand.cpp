/*
 * Builds image-target datasets, runs the recogniser over stored frames, and measures it on
 * generated views, all from the command line. AddDatasetCommand binds the options to one static
 * state, the parser fills it, and RunDatasetCommand then picks the build, track or eval run from
 * what was parsed. Track and eval both load targets into a Recognizer and feed it frames; track
 * prints what each frame gave, while eval turns the results into card indices and leaves the
 * scoring to Evaluate and EvaluateSequences. Results go to stdout and errors to stderr, with the
 * exit status handed back to the caller.
 */
#include "tools/quorrel/DatasetCommand.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "engine/storage/Files.h"
#include "platform/tracking/DataSetBuilder.h"
#include "platform/tracking/DataSetFile.h"
#include "platform/tracking/vision/CameraSource.h"
#include "platform/tracking/vision/Evaluation.h"
#include "platform/tracking/vision/ImageCodec.h"
#include "platform/tracking/vision/OrbBaseline.h"
#include "platform/tracking/vision/Recognizer.h"
#include "platform/tracking/vision/ViewGenerator.h"

namespace quorrel {
namespace {

namespace fs = std::filesystem;
namespace vision = platform::vision;

// Holds the parsed options and the subcommand handles. The initial values are what a run gets when
// an option is left out; several are repeated by hand in the help texts of AddDatasetCommand, so
// change both together.
struct DatasetCommandState {
    CLI::App* dataset = nullptr;
    CLI::App* build = nullptr;
    CLI::App* track = nullptr;
    CLI::App* eval = nullptr;
    std::string name;
    std::string out;
    std::vector<std::string> images;
    std::string trackDataset;
    std::vector<std::string> frames;
    bool independent = false;
    int maxTargets = 4;
    std::string cards;
    int evalFrames = 300;
    std::uint64_t seed = 1;
    int generatedTargets = 100;
    bool harder = false;
    bool peer = false;
    std::vector<std::string> photos;
    // Negative means "not given", which lets RunEval tell an explicit 0 (no sequences, even with
    // --harder) from a missing option.
    int sequences = -1;
};

// Static because the parser keeps references to these fields: they are bound in AddDatasetCommand,
// written during parsing and read in RunDatasetCommand, so they have to outlive all three steps.
DatasetCommandState& State() {
    static DatasetCommandState state;
    return state;
}

// These words go into the JSON that `track` prints, so changing one changes the output format. Any
// status without its own case reads as NO_POSE.
std::string_view StatusText(platform::TrackingStatus s) {
    switch (s) {
        case platform::TrackingStatus::Detected:
            return "DETECTED";
        case platform::TrackingStatus::Tracked:
            return "TRACKED";
        case platform::TrackingStatus::ExtendedTracked:
            return "EXTENDED_TRACKED";
        case platform::TrackingStatus::Limited:
            return "LIMITED";
        default:
            return "NO_POSE";
    }
}

// Parses every IMAGE argument before building, so a malformed one ends the run with status 2 and
// BuildDataSet is not called. A failure of the build itself gives status 1.
int RunBuild(DatasetCommandState& s) {
    std::vector<platform::CardImage> cards;
    std::string error;
    for (auto& arg : s.images) {
        auto card = platform::ParseCardImage(arg, error);
        if (!card) {
            fmt::print(stderr, "quorrel dataset build: {}\n", error);
            return 2;
        }
        cards.push_back(std::move(*card));
    }
    std::vector<platform::BuiltCard> built;
    if (!platform::BuildDataSet(s.name, s.out, cards, error, &built)) {
        fmt::print(stderr, "quorrel dataset build: {}\n", error);
        return 1;
    }
    for (auto& b : built) {
        fmt::print("{}: rating {}/100 ({} features)\n", b.target, b.rating.score, b.rating.features);
        for (auto& w : b.rating.warnings) fmt::print("  warning: {}\n", w);
    }
    fmt::print("Wrote {0}/{1}.xml and {0}/{1}.dat ({2} targets)\n", s.out, s.name, cards.size());
    return 0;
}

// Prints one compact JSON object on one line, so the output can be read line by line. Times keep
// three decimals and corners two: 12.34567 ms becomes 12.346, and a corner at 101.236 becomes
// 101.24.
void PrintFrame(const std::string& frame, double ms, const std::vector<vision::RecognizedTarget>& found) {
    nlohmann::json j;
    j["frame"] = frame;
    j["ms"] = std::round(ms * 1000) / 1000;
    // Set to an array up front so that a frame with no finds prints an empty list; otherwise the
    // key would be missing.
    j["targets"] = nlohmann::json::array();
    for (auto& t : found) {
        nlohmann::json corners = nlohmann::json::array();
        for (auto& c : t.corners)
            corners.push_back({std::round(c.x * 100) / 100, std::round(c.y * 100) / 100});
        j["targets"].push_back({{"name", t.name}, {"status", StatusText(t.status)}, {"corners", corners}});
    }
    fmt::print("{}\n", j.dump());
    // When stdout is a pipe it is normally block-buffered; flushing here lets a reader see each
    // frame as soon as it is done.
    std::fflush(stdout);
}

// Decides by extension alone, without opening the file: "a/Shot.JPG" becomes ".jpg" and matches.
// The cast to unsigned char is needed because tolower is undefined for negative char values.
bool IsImageFile(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    for (auto& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* e : {".png", ".jpg", ".jpeg", ".bmp", ".tif", ".tiff", ".webp", ".pgm", ".ppm", ".pnm"})
        if (ext == e) return true;
    return false;
}

// Takes the paths in the order given and treats them as one stream: images and the frames of
// videos share one recogniser and one frame counter, so tracking can carry over from one file to
// the next unless --independent is set.
int RunTrack(DatasetCommandState& s) {
    std::string error;
    auto contents = platform::ReadDataSetPair(s.trackDataset, error);
    if (!contents) {
        fmt::print(stderr, "quorrel dataset track: {}\n", error);
        return 1;
    }
    vision::Recognizer recognizer;
    if (!recognizer.AddDataSet(contents->name, contents->targets, error))
        fmt::print(stderr, "quorrel dataset track: {}\n", error);
    vision::RecognizerOptions options;
    options.maxSimultaneous = std::max(1, s.maxTargets);
    options.trackBetweenFrames = !s.independent;
    recognizer.SetOptions(options);
    constexpr double kFrameSeconds = 1.0 / 30;
    int index = 0, unreadable = 0;
    // Gives the recogniser an even 30 frames per second clock instead of real time: the fourth
    // frame, index 3, is stamped 0.1 s however long the earlier ones took. Files that cannot be
    // read do not advance it. The time is taken before printing, so it covers recognition only.
    auto process = [&](const std::string& name, const cv::Mat& frame) {
        auto start = std::chrono::steady_clock::now();
        auto found = recognizer.Process(frame, index * kFrameSeconds);
        double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ++index;
        PrintFrame(name, ms, found);
    };
    for (auto& path : s.frames) {
        if (IsImageFile(path)) {
            cv::Mat image = vision::ReadImageFile(path);
            if (image.empty()) {
                // One bad frame does not end the run: the rest are still worth seeing.
                fmt::print(stderr, "quorrel dataset track: {}: not a readable image\n", path);
                ++unreadable;
                continue;
            }
            process(path, image);
            continue;
        }
        std::string why;
        // Anything that is not a regular file leaves `video` null, and a source of another kind
        // than Video fails the loop condition; both end with `frames` at 0 and are reported as
        // unreadable below.
        auto video = fs::is_regular_file(path) ? vision::CameraSource::Open(path, why) : nullptr;
        int frames = 0;
        vision::CameraFrame frame;
        while (video && video->kind() == vision::CameraSourceKind::Video && video->Read(frames, frame)) {
            process(fmt::format("{}#{}", path, frame.index), frame.image);
            // Continues from the index that was really returned, not from a plain count: if asking
            // for frame 2 yields frame 4, the next request is for 5.
            frames = frame.index + 1;
        }
        if (frames == 0) {
            fmt::print(stderr, "quorrel dataset track: {}: not a readable image or video{}\n", path,
                       why.empty() ? "" : " (" + why + ")");
            ++unreadable;
        }
    }
    // Fails only when nothing at all was processed: one bad file among three still gives 0, three
    // bad files give 1.
    return unreadable > 0 && index == 0 ? 1 : 0;
}

// Fills `images` and `defs` in step, so that entry i of both is the same card; RunEval depends on
// this. An empty `from` succeeds with both left empty, which tells the caller to find cards
// elsewhere.
bool LoadCards(const std::string& from, std::vector<cv::Mat>& images,
               std::vector<platform::TargetDefinition>& defs, std::string& error) {
    if (from.empty()) return true;
    std::error_code ec;
    if (fs::is_directory(from, ec)) {
        std::vector<fs::path> files;
        for (auto& e : fs::directory_iterator(from, ec))
            if (e.path().extension() == ".png") files.push_back(e.path());
        // Directory iteration has no specified order. Sorting fixes each card's index, so the same
        // seed meets the same cards on every run.
        std::sort(files.begin(), files.end());
        for (auto& f : files) {
            auto bytes = engine::ReadBytes(f);
            cv::Mat image = bytes ? vision::DecodeImage(*bytes) : cv::Mat();
            if (image.empty()) {
                error = fmt::format("{}: not a readable PNG image", f.string());
                return false;
            }
            platform::TargetDefinition t;
            t.name = f.stem().string();
            t.width = 0.1f;
            t.png = std::move(*bytes);
            t.pixelWidth = image.cols;
            t.pixelHeight = image.rows;
            images.push_back(image);
            defs.push_back(std::move(t));
        }
        if (images.empty()) error = fmt::format("{}: holds no PNG card images", from);
        return !images.empty();
    }
    auto contents = platform::ReadDataSetPair(from, error);
    if (!contents) return false;
    for (auto& t : contents->targets) {
        // Decode before the move on the next line, which takes the PNG bytes out of `t`.
        images.push_back(vision::DecodeImage(t.png));
        defs.push_back(std::move(t));
    }
    return true;
}

// Conditions without views are skipped, which also avoids a division by zero. The 100.0 keeps the
// division in floating point: 45 found of 60 views prints 75.0%.
void PrintConditions(const vision::EvalSummary& summary) {
    fmt::print("recall per condition (views with the card, any area and tilt):\n");
    for (auto& c : summary.conditions)
        if (c.views > 0)
            fmt::print("  {:<16} {:5.1f}% ({}/{})\n", c.name, 100.0 * c.found / c.views, c.found, c.views);
}

// Picks the cards in order of preference: those from --cards, then with --harder the ones cut from
// photographs, then generated ones. It then scores single views, the optional peer, and the
// optional sequences, using the same cards, seed and view options throughout.
int RunEval(DatasetCommandState& s) {
    cv::setNumThreads(1);  // figures for one core
    std::vector<cv::Mat> images;
    std::vector<platform::TargetDefinition> defs;
    std::string error;
    if (!LoadCards(s.cards, images, defs, error)) {
        fmt::print(stderr, "quorrel dataset eval: {}\n", error);
        return 1;
    }
    vision::ViewOptions views;
    if (s.harder) {
        auto set = vision::MakeHarderSet(s.photos, error);
        if (!set) {
            fmt::print(stderr, "quorrel dataset eval: {}\n", error);
            return 1;
        }
        if (set->leftOut)
            fmt::print("{} cards rated below {} are left out\n", set->leftOut, vision::kMinHarderCardScore);
        views.backgrounds = std::move(set->backgrounds);
        // Cards given with --cards are kept; the harder set then adds only its backgrounds and the
        // realistic views. Names are made before the push, so they start at photo000.
        if (images.empty())
            for (auto& card : set->cards) {
                images.push_back(card);
                platform::TargetDefinition t;
                t.name = fmt::format("photo{:03}", defs.size());
                defs.push_back(std::move(t));
            }
        views.realistic = true;
    }
    if (images.empty()) {
        for (int i = 0; i < std::max(1, s.generatedTargets); ++i) {
            images.push_back(vision::GenerateCard(i));
            platform::TargetDefinition t;
            t.name = fmt::format("card{:04}", i);
            defs.push_back(std::move(t));
        }
    }
    // Completes the cards made in memory, which so far have only a name. Those loaded with PNG
    // data keep their own bytes, width and size.
    for (std::size_t i = 0; i < defs.size(); ++i) {
        auto& t = defs[i];
        if (!t.png.empty()) continue;
        t.width = 0.1f;
        t.png = vision::EncodePng(images[i]);
        t.pixelWidth = images[i].cols;
        t.pixelHeight = images[i].rows;
    }
    vision::Recognizer recognizer;
    if (!recognizer.AddDataSet("eval", defs, error)) fmt::print(stderr, "quorrel dataset eval: {}\n", error);
    vision::RecognizerOptions options;
    // The single views do not follow one another in time, and all are passed with time 0, so each
    // must be detected afresh without help from the one before.
    options.trackBetweenFrames = false;
    recognizer.SetOptions(options);
    std::map<std::string, int> indexOf;
    for (std::size_t i = 0; i < defs.size(); ++i) indexOf[defs[i].name] = int(i);
    // Evaluate is given only the images, so finds are translated from target names to positions in
    // `images`. This works because `defs` and `images` share their order and the names in `defs`
    // are the ones registered with the recogniser.
    auto toFound = [&](const std::vector<vision::RecognizedTarget>& found) {
        std::vector<vision::FoundCard> out;
        for (auto& r : found) out.push_back({indexOf[r.name], r.corners});
        return out;
    };
    recognizer.Process(cv::Mat(8, 8, CV_8UC1, cv::Scalar(0)), 0);  // builds the index outside the timing
    auto summary = vision::Evaluate(
        images, [&](const cv::Mat& frame) { return toFound(recognizer.Process(frame, 0)); },
        std::max(1, s.evalFrames), s.seed, views);
    fmt::print("targets {}, frames {} (seed {}), one core{}\n", images.size(), summary.frames, s.seed,
               s.harder
                   ? fmt::format(", harder views ({} photographed backgrounds)", views.backgrounds.size())
                   : "");
    fmt::print(
        "recall {:.1f}% ({}/{} views with the card on >= {:.0f}% of the frame, tilt <= {:.0f} degrees); "
        "all views {:.1f}%\n",
        100 * summary.recall, summary.found, summary.eligible, 100 * vision::kRecallMinArea,
        vision::kRecallMaxTilt, 100 * summary.recallAll);
    fmt::print(
        "false detections {:.2f}% ({}/{} frames without a card); wrong card {} times ({:.2f}% of frames)\n",
        100 * summary.falseRate, summary.falseFrames, summary.emptyFrames, summary.wrong,
        summary.frames ? 100.0 * summary.wrong / summary.frames : 0.0);
    fmt::print("median corner error {:.2f} px\n", summary.medianCornerError);
    fmt::print("time per frame: median {:.2f} ms, mean {:.2f} ms\n", summary.medianMs, summary.meanMs);
    PrintConditions(summary);
    if (s.peer) {
        // The plain ORB pipeline on the same views, for comparison.
        vision::OrbBaseline peer;
        peer.SetTargets(images);
        // Frame count, seed and view options must stay equal to those of the first Evaluate call,
        // or the two sets of figures stop being comparable. The closing ratio is peer time over
        // ours: 30 ms against 6 ms prints 5.0x.
        auto p = vision::Evaluate(
            images, [&](const cv::Mat& frame) { return peer.Find(frame); }, std::max(1, s.evalFrames), s.seed,
            views);
        fmt::print(
            "peer (plain ORB, brute force): recall {:.1f}% ({}/{}); all views {:.1f}%; false detections "
            "{:.2f}% "
            "({}/{}); wrong card {} times; median corner error {:.2f} px; median {:.2f} ms per frame "
            "({:.1f}x ours)\n",
            100 * p.recall, p.found, p.eligible, 100 * p.recallAll, 100 * p.falseRate, p.falseFrames,
            p.emptyFrames, p.wrong, p.medianCornerError, p.medianMs,
            summary.medianMs > 0 ? p.medianMs / summary.medianMs : 0.0);
    }

    // An explicit --sequences wins, including 0; otherwise 20 with --harder and none without.
    const int sequences = s.sequences >= 0 ? s.sequences : (s.harder ? 20 : 0);
    if (sequences > 0) {
        // Sequences run the recogniser as the app does: tracking, the AR scene's hint, the default schedule.
        vision::RecognizerOptions app;
        app.maxSimultaneous = 4;
        recognizer.SetOptions(app);
        // Unlike the single views, these frames pass their real sequence time to the recogniser,
        // and the first callback lets the evaluation clear what it remembers. The same recogniser
        // is reused, so the targets need not be added again.
        auto q = vision::EvaluateSequences(
            images, [&] { recognizer.Reset(); },
            [&](const cv::Mat& frame, double seconds) { return toFound(recognizer.Process(frame, seconds)); },
            sequences, s.seed, views);
        auto list = [](const auto& v) { return fmt::format("{}", fmt::join(v, " ")); };
        fmt::print(
            "sequences {} ({} frames; enter, fast move, a hand, lifted away over a still background, back)\n",
            q.sequences, q.frames);
        fmt::print(
            "  found in {:.1f}% of frames showing the card ({}/{}); a card not in view reported in {} "
            "frames\n",
            q.cardFrames ? 100.0 * q.foundFrames / q.cardFrames : 0.0, q.foundFrames, q.cardFrames,
            q.wrongFrames);
        fmt::print("  frames to first detection: median {:.0f} [{}]\n", q.medianFramesToFirst,
                   list(q.framesToFirst));
        fmt::print("  frames a removed card is still reported: worst {:.0f} [{}]\n", q.worstGhost,
                   list(q.ghostSurvives));
        std::vector<std::string> errors;
        // An error above 1e8 stands for a card that was not found, so it prints as "lost" instead
        // of a huge number; the median below is treated the same way.
        for (double e : q.errorAfterMove) errors.push_back(e > 1e8 ? "lost" : fmt::format("{:.1f}", e));
        fmt::print("  corner error 3 frames into a 45 px/frame move: median {} px [{}]\n",
                   q.medianErrorAfterMove > 1e8 ? std::string("lost")
                                                : fmt::format("{:.2f}", q.medianErrorAfterMove),
                   fmt::join(errors, " "));
    }
    return 0;
}

}  // namespace

void AddDatasetCommand(CLI::App& app) {
    auto& s = State();
    // Has to run before AddFramesCommand, which looks up an existing "dataset" and creates it only
    // when absent; adding the name a second time here would make the parser throw.
    s.dataset = app.add_subcommand("dataset", "Image-target dataset pairs");
    s.dataset->require_subcommand(1);
    s.build =
        s.dataset->add_subcommand("build", "Write a dataset pair (NAME.xml, NAME.dat) from card images");
    s.build->add_option("--name", s.name, "Dataset name (1 to 64 of A-Z a-z 0-9 _ - .)")->required();
    s.build->add_option("--out", s.out, "Folder the pair is written to (made when missing)")->required();
    s.build
        ->add_option("IMAGE", s.images, "Card image: FILE.png[=TARGET[:WIDTH]]; WIDTH is the printed width")
        ->required();
    s.track =
        s.dataset->add_subcommand("track", "Run the recogniser over image files or a video; JSON per frame");
    s.track->add_option("DATASET", s.trackDataset, "The dataset's .xml")->required();
    s.track->add_option("FRAMES", s.frames, "Image files or a video file")->required();
    s.track->add_flag("--independent", s.independent, "Treat every frame as a new one (detection only)");
    s.track->add_option("--max-targets", s.maxTargets, "Targets followed at once (default 4)");
    s.eval = s.dataset->add_subcommand("eval", "Measure the recogniser on generated views");
    s.eval->add_option("--cards", s.cards,
                       "A folder of PNG cards or a dataset .xml (default: generated cards)");
    s.eval->add_option("--frames", s.evalFrames, "Views to generate (default 300)");
    s.eval->add_option("--seed", s.seed, "Seed of the views (default 1)");
    s.eval->add_option("--targets", s.generatedTargets, "Generated cards when no --cards (default 100)");
    s.eval->add_flag("--harder", s.harder,
                     "Cards cut from photographs sharing a series design, photographed backgrounds, motion "
                     "blur, glare and a hand; and sequences");
    s.eval->add_option("--photos", s.photos,
                       "Folders of photographs for --harder (default: those installed)");
    s.eval->add_option("--sequences", s.sequences, "Sequences to run (default 20 with --harder, else 0)");
    s.eval->add_flag("--peer", s.peer, "Also run the plain ORB pipeline on the same views (slow)");
}

// An App converts to true once it has been parsed, so this is meaningful only after parsing.
// Before AddDatasetCommand has run the handle is null, and the result is -1 as when another
// command was chosen.
int RunDatasetCommand() {
    auto& s = State();
    if (!s.dataset || !*s.dataset) return -1;
    if (*s.build) return RunBuild(s);
    if (*s.track) return RunTrack(s);
    if (*s.eval) return RunEval(s);
    // Reached when "dataset" was chosen with a subcommand registered elsewhere, such as `frames`.
    // A caller offering that one needs to ask RunFramesCommand first.
    return 2;
}

}  // namespace quorrel
