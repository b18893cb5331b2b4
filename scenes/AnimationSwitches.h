#pragma once
// Card content that plays named clips and states: the rocket that starts its launch over each time it
// is shown, the kidney that opens and joins, and a model with an idle, an expanded and a joined clip.
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

class RocketAnimationEvent : public engine::Component {
  public:
    void OnDisable() override;
    static void Describe(engine::Schema<RocketAnimationEvent>& s);

    engine::Ref<engine::Animator> anim;
    std::string animationName;
};

// Plays its three clips on a single-clip animation: the first when first active, the others on the
// expand and join buttons.
class AnimatorFix : public engine::Component {
  public:
    void Start() override;
    void ExpandKidney();
    void JoinKidney();
    static void Describe(engine::Schema<AnimatorFix>& s);

    engine::Ref<engine::Animation> anim;
    std::vector<std::string> animClip;  // clip names: idle, expanded, joined

  private:
    void PlayClip(std::size_t index);
};

class actions : public engine::Component {
  public:
    void Start() override;
    void BButt_expand();
    void BButt_join();
    static void Describe(engine::Schema<actions>& s);

    engine::Ref<engine::Animation> anim;

  private:
    void PlayClip(const char* name);
};
