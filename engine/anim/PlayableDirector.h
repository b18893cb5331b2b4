#pragma once
// The timeline player: a timeline of `duration` seconds played by scaled time (held at the end, or
// wrapped when it loops). Evaluate shows the frame at `time` now: an animator on the same object, when
// `state` names one of its states, is put in that state at the timeline's time.
#include <string>

#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

namespace engine {

class PlayableDirector : public Component {
  public:
    void Play();
    void Pause() { playing_ = false; }
    // Stops playback and goes back to the start.
    void Stop();
    void Evaluate();
    bool isPlaying() const { return playing_; }
    // How many times the timeline was evaluated (its frame shown) since creation.
    int evaluations() const { return evaluations_; }

    void Start() override;
    void Update() override;
    static void Describe(Schema<PlayableDirector>& s);

    double time = 0;
    double duration = 1;
    bool playOnAwake = false;
    bool loop = false;
    std::string state;

  private:
    bool playing_ = false;
    int evaluations_ = 0;
};

}  // namespace engine
