#pragma once
// A single-clip animation: a clip name and length, played by scaled game time × speed in the animate
// phase. With a negative speed Play() starts at the end and the clip runs back to its start; with
// `loop` it starts over instead of stopping. When `clip` holds curves (a model's animation), each
// step moves the transforms they name below this object.
//
// An animation may hold several named clips (`clips`: name to length); Play(name) makes the named one
// the current clip (`clipName`, `clipLength`, and its curves from `curves` when a model gave them) and
// plays it from its start. The clip named by `clipName` at start counts as held too.
#include <map>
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
    // Plays the named clip from its start; an unknown name is logged and nothing changes.
    void Play(const std::string& name);
    bool HasClip(const std::string& name) const;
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
    std::map<std::string, float> clips;         // further clips by name, with their lengths in seconds
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> curves;  // by clip; set by code

  private:
    ClipBinding binding_;
    bool playing_ = false;
    float time_ = 0;
};

}  // namespace engine
