/*
 * Plays one clip at a time: Play sets the start time, Advance moves it, wraps or ends it, and
 * samples the curves through the binding. Enabling adds the component to the animate clock and
 * disabling removes it. A disabled animation keeps its playing flag and time, but
 * playAutomatically starts it afresh on the next enable.
 */
#include "engine/anim/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimClock.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"

namespace engine {

void Animation::Describe(Schema<Animation>& s) {
    s.field("clipName", &Animation::clipName)
        .field("clipLength", &Animation::clipLength)
        .field("playAutomatically", &Animation::playAutomatically)
        .field("speed", &Animation::speed)
        .field("loop", &Animation::loop)
        .field("clips", &Animation::clips);
    s.op("Play", static_cast<void (Animation::*)()>(&Animation::Play))
        .op("PlayClip", static_cast<void (Animation::*)(const std::string&)>(&Animation::Play))
        .op("Stop", &Animation::Stop);
}

void Animation::Play() {
    playing_ = true;
    // With speed -1 and a length of 2, play begins at 2 and runs down to 0. A negative length
    // counts as 0.
    time_ = speed < 0 ? std::max(clipLength, 0.0f) : 0.0f;
}

bool Animation::HasClip(const std::string& name) const {
    return name == clipName || clips.contains(name);
}

void Animation::Play(const std::string& name) {
    if (!HasClip(name)) {
        Log::Warningf("Animation on {}: no clip \"{}\"", object().Path(), name);
        return;
    }
    if (name != clipName) {
        // The clip left keeps its length, so that it can be played again by name.
        if (!clipName.empty()) clips.try_emplace(clipName, clipLength);
        // Curves already stored under this name stay as they are.
        if (clip) curves.try_emplace(clipName, clip);
        clipName = name;
        // HasClip has found the name in clips, as it is not the current one, so this lookup adds
        // no entry.
        clipLength = clips[name];
        auto c = curves.find(name);
        clip = c != curves.end() ? c->second : nullptr;
    }
    Play();
}

void Animation::Stop() {
    playing_ = false;
    time_ = 0;
}

void Animation::SetTime(float seconds) {
    // Clamping would let NaN through, so a time that is not finite becomes 0.
    time_ = std::isfinite(seconds) ? std::clamp(seconds, 0.0f, std::max(clipLength, 0.0f)) : 0.0f;
}

void Animation::Advance(float seconds) {
    if (!playing_) return;
    time_ += seconds * speed;
    if (loop && clipLength > 0) {
        // fmod keeps the sign, so a backward step past the start is lifted by one length: with
        // length 2, -0.5 becomes 1.5.
        time_ = std::fmod(time_, clipLength);
        if (time_ < 0) time_ += clipLength;
    } else {
        bool ended = speed >= 0 ? time_ >= clipLength - 1e-6f : time_ <= 1e-6f;
        if (ended) {
            // Samples at the exact boundary, which the frame's step may have passed, and does so
            // before Stop sets the time to 0.
            if (clip) binding_.Sample(clip, object(), speed >= 0 ? clipLength : 0.0f);
            Stop();
            return;
        }
    }
    if (clip) binding_.Sample(clip, object(), time_);
}

void Animation::OnEnable() {
    anim_clock::Add(engine(), *this);
    if (playAutomatically) Play();
}

void Animation::OnDisable() {
    anim_clock::Remove(engine(), *this);
}

}  // namespace engine
