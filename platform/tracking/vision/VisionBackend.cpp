/*
 * Turns camera frames into poses for the targets the controller lists. Each ProcessFrame call
 * advances the camera clock, delivers a finished result, brings the recogniser in line with the
 * listed datasets and then asks for the next frame, inline or through a single job slot read by
 * the worker. Deliver ends both ways and runs on the calling thread. The recogniser has no lock:
 * the calling thread touches it only while no job is queued or running, and every change here has
 * to keep to that.
 */
#include "platform/tracking/vision/VisionBackend.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "platform/tracking/TrackingCamera.h"
#include "platform/tracking/TrackingController.h"

namespace platform::vision {
namespace {

// Limited counts as found, so a card going from Tracked to Limited stays in the same span in Note.
bool Found(TrackingStatus s) {
    return s == TrackingStatus::Detected || s == TrackingStatus::Tracked || s == TrackingStatus::Limited;
}

}  // namespace

VisionBackend::VisionBackend(engine::Engine& engine, VisionBackendOptions options)
    : engine_(engine), options_(std::move(options)) {
    // Configured before the worker starts, because RunJob reads the calibration on that thread.
    calibration_.Configure(options_.calibrationFile, options_.fieldOfView);
    std::string error;
    source_ = CameraSource::Open(options_.source, error, options_.imagesPerSecond);
    // Without a source no thread is started, and ProcessFrame returns false at its first check.
    if (!source_) {
        engine::Log::Errorf("{}; the session goes on without recognition", error);
        return;
    }
    // RunJob collects the kept errors and Deliver logs them, so they come out on the calling
    // thread even when the worker reads the source.
    source_->KeepErrors(true);
    engine::Log::Infof("The camera reads {}", source_->text());
    if (options_.worker) StartWorker();
}

VisionBackend::~VisionBackend() {
    // The worker uses the source and the recogniser, so it has to be joined before any member
    // goes. A frame being recognised is finished first.
    StopWorker();
    // The futures of std::async wait for their preparation as they go.
    loading_.clear();
    abandoned_.clear();
}

bool VisionBackend::ProcessFrame(std::vector<TargetObservation>& targets, std::optional<Pose>&) {
    if (!source_ || finished_) return false;
    const engine::Time& time = engine_.time();
    // The first call adds no time, so a recorded source starts at frame 0 however long the engine
    // has been running.
    if (started_) {
        // Engine frames without a call: the camera was off (a pause, a scene without a live camera).
        // What was found before may have moved meanwhile.
        if (time.frameCount != lastEngineFrame_ + 1) resetPending_ = true;
        // After a gap only this frame's delta is added: playback goes on where it stopped instead
        // of jumping over the time away.
        clock_ += std::max(0.0f, time.unscaledDeltaTime);
    }
    started_ = true;
    lastEngineFrame_ = time.frameCount;
    // A recording waits for the datasets being prepared; a device does not.
    const bool recorded = source_->kind() != CameraSourceKind::Device;
    if (recorded && !loading_.empty()) {
        // Takes back the delta added above, so the clock stands still for this engine frame.
        clock_ -= std::max(0.0f, time.unscaledDeltaTime);
        clock_ = std::max(clock_, 0.0);
    }

    bool delivered = false;
    if (options_.worker) {
        std::optional<Result> done;
        bool idle;
        {
            // The worker stores its result and clears busy_ under one lock, so a result taken here
            // implies idle, and the next job can go out in the same call.
            std::lock_guard lock(mutex_);
            if (result_) done = std::exchange(result_, std::nullopt);
            idle = !job_ && !busy_;
        }
        if (done) delivered = Deliver(std::move(*done), targets);
        // Past this line the worker sleeps without a job, which is what allows the unlocked use of
        // the recogniser below.
        if (!idle || finished_) return delivered;
    }

    // Finished preparations are collected before asking whether a frame is due. A recording's
    // clock stands still while one is pending, so waiting for a due frame first could wait
    // forever.
    if (!loading_.empty()) {
        SyncRecognizer(targets);
        if (recorded && !loading_.empty()) return delivered;
    }
    // A recorded source's frame is due once the camera clock reaches it; a device paces itself.
    const double fps = source_->framesPerSecond();
    // At 30 frames per second a clock of 0.5 makes frame 15 due; the 1e-6 keeps a product like
    // 14.9999999 from counting as 14. A pace of 0 makes the next frame due at once.
    const int due = fps > 0 ? int(std::floor(clock_ * fps + 1e-6)) : nextIndex_;
    if (due < nextIndex_) return delivered;

    // Datasets may have changed since the last frame even when nothing was loading. This can start
    // a preparation, and then a recording holds its frame back.
    SyncRecognizer(targets);
    if (recorded && !loading_.empty()) return delivered;
    // A late call skips frames: with nextIndex_ at 10 and 13 due, frame 13 is asked for and 10 to
    // 12 are passed over.
    Job job{std::max(due, nextIndex_), clock_};
    if (!options_.worker) return Deliver(RunJob(job), targets);
    {
        std::lock_guard lock(mutex_);
        job_ = job;
    }
    wake_.notify_one();
    return delivered;
}

void VisionBackend::SyncRecognizer(const std::vector<TargetObservation>& targets) {
    // The reset waits until here because the gap may be noticed while the worker is still inside
    // RunJob.
    if (resetPending_) {
        recognizer_.Reset();
        resetPending_ = false;
    }
    // The controller lists the targets of the active datasets only: a dataset that is no longer listed
    // was deactivated (or destroyed, or the tracker stopped); one listed anew was activated.
    std::map<std::string, std::vector<const TargetDefinition*>> wanted;
    // The lists are compared below by pointer and order, so definitions that moved or were
    // reordered count as a new dataset and are prepared again.
    for (const auto& t : targets)
        if (t.definition) wanted[std::string(t.dataSet)].push_back(t.definition);
    for (auto it = applied_.begin(); it != applied_.end();) {
        auto w = wanted.find(it->first);
        if (w == wanted.end() || w->second != it->second) {
            recognizer_.RemoveDataSet(it->first);
            it = applied_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = loading_.begin(); it != loading_.end();) {
        auto w = wanted.find(it->first);
        if (w == wanted.end() || w->second != it->second.definitions) {
            // Moved aside rather than erased: destroying an unfinished std::async future blocks
            // until its task ends, which would stall this thread.
            abandoned_.push_back(std::move(it->second.result));
            it = loading_.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(abandoned_,
                  [](auto& f) { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    for (auto& [name, definitions] : wanted) {
        if (applied_.count(name) || loading_.count(name)) continue;
        // The task works on copies, since a dataset can be destroyed while it runs. The pointers
        // kept in Loading serve for comparison.
        std::vector<TargetDefinition> copies;
        copies.reserve(definitions.size());
        for (const auto* d : definitions) copies.push_back(*d);
        Loading loading;
        loading.definitions = definitions;
        if (options_.loadInBackground) {
            loading.result = std::async(std::launch::async, [name, copies = std::move(copies)] {
                return Recognizer::Prepare(name, copies);
            });
        } else {
            // A future that is already ready lets the inline way share the handover loop below, so
            // the dataset is added in this same call.
            std::promise<PreparedResult> now;
            now.set_value(Recognizer::Prepare(name, copies));
            loading.result = now.get_future();
        }
        loading_.emplace(name, std::move(loading));
    }
    for (auto it = loading_.begin(); it != loading_.end();) {
        if (it->second.result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ++it;
            continue;
        }
        // get() leaves the future without a state, so the entry must leave loading_ in this pass
        // and not be polled again.
        PreparedResult r = it->second.result.get();
        // An error does not keep the dataset out: what was prepared is added and marked as
        // applied, so it is not prepared and logged again every frame.
        if (!r.error.empty())
            engine::Log::Errorf("Dataset '{}' is not fully recognised: {}", it->first, r.error);
        recognizer_.AddPrepared(*r.prepared);
        applied_[it->first] = it->second.definitions;
        it = loading_.erase(it);
    }

    // Starts from the current options, so whatever is not set here keeps its value, as do the hint
    // and extended tracking when there is no controller.
    RecognizerOptions options = recognizer_.options();
    options.detectEveryNFrames = std::max(1, options_.detectEveryNFrames);
    options.detectOnWorker = options_.detectOnWorker;
    if (auto* controller = TrackingController::Find(engine_)) {
        options.maxSimultaneous = controller->hint(TrackingHint::MaxSimultaneousImageTargets);
        auto* device = controller->positionalDeviceTracker();
        options.extendedTracking = device && device->isActive();
    }
    const RecognizerOptions& current = recognizer_.options();
    // An option newly set above has to be compared here too, or a change in it alone would not
    // reach the recogniser.
    if (options.maxSimultaneous != current.maxSimultaneous ||
        options.extendedTracking != current.extendedTracking ||
        options.detectEveryNFrames != current.detectEveryNFrames ||
        options.detectOnWorker != current.detectOnWorker)
        recognizer_.SetOptions(options);
}

VisionBackend::Result VisionBackend::RunJob(const Job& job) {
    Result r;
    r.got = source_->Read(job.index, r.frame);
    if (r.got) {
        // The intrinsics depend on the picture's size, so they are set for the first frame and
        // after each change of size, before Process uses them.
        if (r.frame.image.cols != frameWidth_ || r.frame.image.rows != frameHeight_) {
            frameWidth_ = r.frame.image.cols;
            frameHeight_ = r.frame.image.rows;
            recognizer_.SetIntrinsics(calibration_.For(frameWidth_, frameHeight_));
        }
        r.targets = recognizer_.Process(r.frame.image, job.seconds);
    }
    // Taken even when no frame was read, so the errors of a failed read are logged as well.
    r.errors = source_->TakeErrors();
    return r;
}

bool VisionBackend::Deliver(Result result, std::vector<TargetObservation>& targets) {
    for (const auto& e : result.errors) engine::Log::Error(e);
    // The targets keep the state they came in with, yet the call returns true so that the
    // controller takes it over. finished_ then stops all later calls.
    if (!result.got) {
        // The dark frame: every target goes to no pose once, then nothing more is reported.
        finished_ = true;
        recognizer_.Reset();
        // What is left on the screen is a camera that has gone dark, not its last frame frozen.
        for (std::size_t i = 0; i < picture_->pixels.size(); ++i)
            picture_->pixels[i] = (i % 4 == 3) ? 255 : 0;
        picture_->MarkChanged();
        engine::Log::Infof("The camera source {} has no more frames", source_->text());
        return true;
    }
    if (!sizeChecked_) {
        sizeChecked_ = true;
        std::string warning = calibration_.SizeWarning(result.frame.image.cols, result.frame.image.rows);
        if (!warning.empty()) engine::Log::Warning(warning);
    }
    ++delivered_;
    lastIndex_ = result.frame.index;
    lastName_ = result.frame.name;
    // Counts on from the frame actually read, which may lie beyond the one asked for: asking for 5
    // and getting 7 makes 8 the next.
    nextIndex_ = result.frame.index + 1;
    Note(result.frame, result.targets);
    ShowPicture(result.frame);
    // Comes after Note and ShowPicture, so a handler already finds this frame in spans() and
    // picture().
    if (onFrame) onFrame(result.frame, result.targets);

    // Poses come in camera space; the targets' objects live in the world the AR camera stands in.
    std::optional<Pose> cameraWorld;
    if (auto* controller = TrackingController::Find(engine_))
        if (auto* camera = controller->camera())
            cameraWorld = Pose{camera->transform().position(), camera->transform().rotation()};
    for (const auto& found : result.targets) {
        if (found.status == TrackingStatus::NoPose) continue;
        for (auto& t : targets) {
            // Both names must match, since two datasets may each have a target of the same name.
            if (t.name != found.name || t.dataSet != found.dataSet) continue;
            t.status = found.status;
            Pose pose = found.pose;
            if (cameraWorld) {
                // With an unrotated camera at (0, 1, 0), a card at (0, 0, 2) in camera space lands
                // at (0, 1, 2). Without an AR camera the pose stays in camera space.
                pose.position =
                    cameraWorld->position + engine::Rotate(cameraWorld->rotation, found.pose.position);
                pose.rotation = cameraWorld->rotation * found.pose.rotation;
            }
            t.pose = pose;
            break;
        }
    }
    return true;
}

void VisionBackend::Note(const CameraFrame& frame, const std::vector<RecognizedTarget>& found) {
    std::vector<std::string> names;
    for (const auto& t : found)
        if (Found(t.status)) names.push_back(t.name);
    // Sorted and without duplicates, so neither the order of recognition nor one name found in two
    // datasets starts a new span.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    // Skipped frames do not break a span: the same names at frames 10 and 13 give 10-13.
    if (!spans_.empty() && spans_.back().names == names)
        spans_.back().last = frame.index;
    else
        spans_.push_back({frame.index, frame.index, std::move(names)});
}

std::vector<std::string> VisionBackend::SpanLines() const {
    std::vector<std::string> lines;
    for (const auto& s : spans_) {
        std::string frames = s.first == s.last ? fmt::format("frame {}", s.first)
                                               : fmt::format("frames {}-{}", s.first, s.last);
        std::string names =
            s.names.empty() ? std::string("(no card)") : fmt::format("{}", fmt::join(s.names, ", "));
        lines.push_back(fmt::format("{}: {}", frames, names));
    }
    return lines;
}

void VisionBackend::StartWorker() {
    thread_ = std::thread([this] { WorkerLoop(); });
}

void VisionBackend::StopWorker() {
    if (!thread_.joinable()) return;
    {
        // quit_ changes under the mutex, so the worker cannot miss it between testing its
        // condition and falling asleep.
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void VisionBackend::WorkerLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || job_.has_value(); });
        // Quitting comes before a waiting job, which is then dropped.
        if (quit_) return;
        Job job = *job_;
        job_.reset();
        // Set in the same locked stretch that empties job_, so ProcessFrame never sees the worker
        // as idle in between.
        busy_ = true;
        lock.unlock();
        Result result = RunJob(job);
        lock.lock();
        // Overwrites nothing: a new job is posted only after the previous result was taken.
        result_ = std::move(result);
        busy_ = false;
    }
}

void VisionBackend::ShowPicture(const CameraFrame& frame) {
    const cv::Mat& image = frame.image;
    if (image.empty() || image.type() != CV_8UC3) return;
    picture_->width = image.cols;
    picture_->height = image.rows;
    picture_->pixels.resize(std::size_t(image.cols) * image.rows * 4);
    // This Mat wraps the texture's own buffer. Its size and type already match the output, so
    // cvtColor writes straight into the pixels instead of allocating.
    cv::Mat rgba(image.rows, image.cols, CV_8UC4, picture_->pixels.data());
    cv::cvtColor(image, rgba, cv::COLOR_BGR2RGBA);
    picture_->MarkChanged();

    auto* controller = TrackingController::Find(engine_);
    TrackingCamera* tracking = controller ? controller->camera() : nullptr;
    auto* camera = tracking ? tracking->object().GetComponent<engine::Camera>() : nullptr;
    if (!camera) return;
    camera->backgroundTexture = picture_;
    // The background fills the viewport and crops the rest of the picture, so the camera sees as much
    // of the world as the shown part of the picture does: card content then stands on the card.
    Intrinsics in = calibration_.For(image.cols, image.rows);
    if (!in.valid()) return;
    double viewAspect = camera->aspect();
    double imageAspect = double(image.cols) / double(image.rows);
    // A 640x480 picture in a 16:9 viewport is cut to 640 / 1.778 = 360 rows. With fy at 554.3 the
    // vertical field of view is then 2 * atan(180 / 554.3), about 36 degrees.
    double shownHeight = imageAspect > viewAspect ? image.rows : image.cols / viewAspect;
    camera->fieldOfView = float(2 * std::atan(shownHeight / 2 / in.fy) * 180 / 3.14159265358979);
}

}  // namespace platform::vision
