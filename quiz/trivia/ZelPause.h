#pragma once
// Freezes game time (time scale 0) and gives it back. Pausing twice keeps the scale saved by the first
// pause, so one Resume always unfreezes the game. A pause belongs to its screen: leaving the screen
// while paused (the back key, a scene load) gives the time back too.
#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

namespace Zelvora {

class ZelPause : public engine::Component {
  public:
    void Pause();
    void Resume();

    void Start() override {
        if (pauseOnStart) Pause();
    }
    void OnDestroy() override;
    static void Describe(engine::Schema<ZelPause>& s) {
        s.field("prevTimeScale", &ZelPause::prevTimeScale).field("pauseOnStart", &ZelPause::pauseOnStart);
        s.op("Pause", &ZelPause::Pause).op("Resume", &ZelPause::Resume);
    }

    float prevTimeScale = 1;
    bool pauseOnStart = true;

  private:
    bool paused_ = false;
};

}  // namespace Zelvora
