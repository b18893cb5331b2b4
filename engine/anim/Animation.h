#pragma once
// A single-clip animation: a clip name and length, played by scaled game time × speed in the animate
// phase. With a negative speed Play() starts at the end and the clip runs back to its start; with
// `loop` it starts over instead of stopping. When `clip` holds curves (a model's animation), each
// step moves the transforms they name below this object.
#include <memory>
#include <string>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

namespace engine {

class Animation : public Component {
  public:
    static void Describe(Schema<Animation>& s);

    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    // Seconds into the clip.
    float time() const { return time_; }
    void SetTime(float seconds);

    // Called by the animate phase with the frame's scaled seconds.
    void Advance(float seconds);

    // Plays each time the component is enabled when set.
    void OnEnable() override;
    void OnDisable() override;

    std::string clipName;
    float clipLength = 0;  // seconds
    bool playAutomatically = true;
    float speed = 1.0f;
    bool loop = false;
    std::shared_ptr<const AnimationClip> clip;  // set by code (the Model component), never from files

  private:
    ClipBinding binding_;
    bool playing_ = false;
    float time_ = 0;
};

}  // namespace engine
