/*
 * Advances its own time and, at each step while playing, poses the Animator on the same object to
 * match. Evaluate restarts the named state and advances it by the whole time at once, so the pose
 * follows this time and not the animator's own progress. Play goes on from the present time, while
 * Stop sets it to 0.
 */
#include "engine/anim/PlayableDirector.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace engine {

void PlayableDirector::Describe(Schema<PlayableDirector>& s) {
    s.field("time", &PlayableDirector::time)
        .field("duration", &PlayableDirector::duration)
        .field("playOnAwake", &PlayableDirector::playOnAwake)
        .field("loop", &PlayableDirector::loop)
        .field("state", &PlayableDirector::state);
    s.op("Play", &PlayableDirector::Play)
        .op("Pause", &PlayableDirector::Pause)
        .op("Stop", &PlayableDirector::Stop)
        .op("Evaluate", &PlayableDirector::Evaluate);
}

void PlayableDirector::Start() {
    if (playOnAwake) Play();
}

void PlayableDirector::Play() {
    playing_ = true;
}

void PlayableDirector::Stop() {
    playing_ = false;
    time = 0;
}

void PlayableDirector::Evaluate() {
    ++evaluations_;
    if (state.empty()) return;
    if (auto* animator = object().GetComponent<Animator>(); animator && animator->HasState(state)) {
        animator->Play(state);
        // Advance also applies the animator's speed and checks its transitions, so a set trigger
        // may move it to another state here.
        animator->Advance(float(time));
    }
}

void PlayableDirector::Update() {
    if (!playing_) return;
    time += engine().time().deltaTime;
    if (time >= duration) {
        if (loop && duration > 0) {
            // Keeps the overshoot: with a duration of 2, a time of 2.5 becomes 0.5.
            time = std::fmod(time, duration);
        } else {
            time = duration;
            // Evaluate still runs below, so the final time is applied too.
            playing_ = false;
        }
    }
    Evaluate();
}

}  // namespace engine
