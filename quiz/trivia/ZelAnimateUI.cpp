/*
 * Steps a clip by hand from the engine's real-time clock. PlayAnimation rewinds and stops the
 * Animation, then each Update sets the clip's time and adds the real time elapsed, until the
 * length is reached. Awake must find the Animation first; without one the time still runs out, but
 * nothing is posed.
 */
#include "quiz/trivia/ZelAnimateUI.h"

#include "engine/core/Engine.h"

namespace Zelvora {

void ZelAnimateUI::Describe(engine::Schema<ZelAnimateUI>& s) {
    s.field("introAnimation", &ZelAnimateUI::introAnimation)
        .field("animationTime", &ZelAnimateUI::animationTime);
    s.field("isAnimating", &ZelAnimateUI::isAnimating).field("playOnEnabled", &ZelAnimateUI::playOnEnabled);
    s.op("PlayAnimation", &ZelAnimateUI::PlayAnimation);
}

void ZelAnimateUI::Awake() {
    animationObject = object().GetComponent<engine::Animation>();
    currentTime = previousTime = float(engine().time().realtimeSinceStartup);
}

void ZelAnimateUI::PlayAnimation() {
    // With no clip set, a run already in progress is left alone.
    if (!introAnimation.set()) return;
    animationTime = 0;
    // Restarting the clock here keeps the time since the last run out of the first step.
    currentTime = previousTime = float(engine().time().realtimeSinceStartup);
    isAnimating = true;
    if (engine::Animation* a = animationObject.get()) {
        // Sampled by hand below: the clip must not also run on game time.
        a->clipName = introAnimation.name;
        a->clipLength = introAnimation.length;
        a->Stop();
    }
}

void ZelAnimateUI::Update() {
    if (!isAnimating) return;
    currentTime = float(engine().time().realtimeSinceStartup);
    deltaTime = currentTime - previousTime;
    previousTime = currentTime;
    // Sampled before the time is advanced, so the first Update after PlayAnimation shows the
    // clip's opening pose.
    Sample(animationTime);
    animationTime += deltaTime;
    if (animationTime >= introAnimation.length) {
        // The last step usually lands past the end, for example at 0.51 s of a 0.5 s clip, so the
        // exact final pose is set before stopping.
        Sample(introAnimation.length);
        isAnimating = false;
    }
}

void ZelAnimateUI::Sample(float seconds) {
    if (engine::Animation* a = animationObject.get()) a->SetTime(seconds);
}

}  // namespace Zelvora
