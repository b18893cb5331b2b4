#include "quiz/trivia/ZelPause.h"

#include "engine/core/Engine.h"

namespace Zelvora {

void ZelPause::Pause() {
    engine::Time& time = engine().time();
    if (!paused_) prevTimeScale = time.timeScale;
    paused_ = true;
    time.timeScale = 0;
}

void ZelPause::OnDestroy() {
    // Only the freeze this pause made: a scale set since (a level load sets 1) stays.
    engine::Time& time = engine().time();
    if (paused_ && time.timeScale == 0) time.timeScale = prevTimeScale;
}

void ZelPause::Resume() {
    engine().time().timeScale = prevTimeScale;
    paused_ = false;
}

}  // namespace Zelvora
