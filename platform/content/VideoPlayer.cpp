/*
 * Playback here is a small state machine over a clip, a file or an address. A setter stops
 * playback and installs the new source, Prepare checks that source, and Play calls Prepare and
 * then either starts or queues the start. Update completes a pending preparation, releases the
 * queued start and afterwards moves the clock forward on later frames.
 */
#include "platform/content/VideoPlayer.h"

#include <cmath>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"

namespace platform {
namespace fs = std::filesystem;

namespace {
bool IsAddress(const std::string& text) {
    return text.starts_with("http://") || text.starts_with("https://");
}
}  // namespace

void VideoPlayer::Describe(engine::Schema<VideoPlayer>& s) {
    s.field("playOnAwake", &VideoPlayer::playOnAwake)
        .field("isLooping", &VideoPlayer::isLooping)
        .field("url", &VideoPlayer::videoUrl);
    s.op("Play", &VideoPlayer::Play).op("Pause", &VideoPlayer::Pause).op("Stop", &VideoPlayer::Stop);
    s.op("Prepare", &VideoPlayer::Prepare);
}

void VideoPlayer::Awake() {
    if (!videoUrl.empty()) {
        if (IsAddress(videoUrl))
            SetUrl(videoUrl);
        else
            SetFile(videoUrl);
    }
    // An empty videoUrl does not rule out playing: a clip set before Awake has already filled
    // source_.
    if (playOnAwake && source_ != Source::None) Play();
}

void VideoPlayer::SetClip(std::shared_ptr<VideoClip> clip) {
    Stop();
    clip_ = std::move(clip);
    source_ = clip_ ? Source::Clip : Source::None;
    url_ = clip_ ? (!clip_->file.empty() ? clip_->file.string() : clip_->url) : std::string();
    prepared_ = false;
}

void VideoPlayer::SetFile(const std::string& path) {
    Stop();
    clip_ = VideoClipFromFile(path);
    source_ = Source::File;
    url_ = path;
    prepared_ = false;
}

void VideoPlayer::SetUrl(const std::string& url) {
    Stop();
    clip_ = VideoClipFromUrl(url);
    source_ = Source::Url;
    url_ = url;
    prepared_ = false;
}

double VideoPlayer::length() const {
    return clip_ ? clip_->duration : 0;
}

void VideoPlayer::Prepare() {
    if (prepared_ || source_ == Source::None) return;
    // A clip given through SetClip that names a file gets the same disk check as SetFile, and only
    // the rest waits for Update.
    if (source_ == Source::File || (clip_ && !clip_->file.empty())) {
        std::error_code ec;
        if (!fs::is_regular_file(clip_->file, ec)) {
            engine::Log::Errorf("VideoPlayer {}: cannot open the video file {}", name(),
                                clip_->file.string());
            return;
        }
        prepared_ = true;
        return;
    }
    // A stream is ready once the player got to it, on the next frame.
    preparing_ = true;
}

void VideoPlayer::Play() {
    if (source_ == Source::None) {
        engine::Log::Warningf("VideoPlayer {}: nothing to play", name());
        return;
    }
    Prepare();
    // The start is queued only while a preparation is under way; Pause or Stop before the next
    // Update cancels it.
    if (prepared_)
        playing_ = true;
    else
        playWhenPrepared_ = preparing_;
}

void VideoPlayer::Pause() {
    playing_ = false;
    playWhenPrepared_ = false;
}

void VideoPlayer::Stop() {
    playing_ = false;
    playWhenPrepared_ = false;
    time_ = 0;
}

void VideoPlayer::Update() {
    if (preparing_) {
        preparing_ = false;
        prepared_ = true;
        if (playWhenPrepared_) {
            playWhenPrepared_ = false;
            playing_ = true;
        }
        // The frame that completes a preparation adds no time, so a queued start does not skip its
        // first frame's worth.
        return;
    }
    if (!playing_) return;
    time_ += engine().time().deltaTime;
    double len = length();
    if (len <= 0) return;  // unknown length: plays until stopped
    if (time_ >= len) {
        if (isLooping) {
            // The overshoot carries into the next round: with a length of 10, a clock at 10.5
            // becomes 0.5, and 25 becomes 5.
            time_ = std::fmod(time_, len);
        } else {
            time_ = len;
            playing_ = false;
        }
    }
}

void RegisterContentComponents() {
    engine::Registry::Instance().Add<VideoPlayer>("VideoPlayer");
}

}  // namespace platform
