/*
 * Plays clips and states by name on a referenced animator or animation, when a component starts or
 * is disabled or when an operation is called. AnimatorFix picks its names by position in a list,
 * while actions uses fixed ones.
 */
#include "scenes/AnimationSwitches.h"

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"

void RocketAnimationEvent::Describe(engine::Schema<RocketAnimationEvent>& s) {
    s.field("anim", &RocketAnimationEvent::anim).field("animationName", &RocketAnimationEvent::animationName);
}

void RocketAnimationEvent::OnDisable() {
    // Played on hiding, so the state is already set back when the object is next shown.
    if (auto* a = anim.get()) a->Play(animationName);
}

void AnimatorFix::Describe(engine::Schema<AnimatorFix>& s) {
    s.field("anim", &AnimatorFix::anim).field("animClip", &AnimatorFix::animClip);
    s.op("ExpandKidney", &AnimatorFix::ExpandKidney).op("JoinKidney", &AnimatorFix::JoinKidney);
}

void AnimatorFix::Start() {
    PlayClip(0);
}
void AnimatorFix::ExpandKidney() {
    PlayClip(1);
}
void AnimatorFix::JoinKidney() {
    PlayClip(2);
}

void AnimatorFix::PlayClip(std::size_t index) {
    auto* a = anim.get();
    // Operations use indexes 0 to 2, so animClip needs three names. With two, JoinKidney asks for
    // 2, and 2 >= 2 logs the warning and plays nothing.
    if (!a || index >= animClip.size()) {
        engine::Log::Warningf("AnimatorFix on {}: no animation or no clip {} to play", object().Path(),
                              index);
        return;
    }
    a->Play(animClip[index]);
}

void actions::Describe(engine::Schema<actions>& s) {
    s.field("anim", &actions::anim);
    s.op("BButt_expand", &actions::BButt_expand).op("BButt_join", &actions::BButt_join);
}

void actions::Start() {
    PlayClip("idle");
}
void actions::BButt_expand() {
    PlayClip("expand");
}
void actions::BButt_join() {
    PlayClip("join");
}

void actions::PlayClip(const char* name) {
    if (auto* a = anim.get())
        a->Play(name);
    else
        engine::Log::Warningf("actions on {}: no animation to play \"{}\"", object().Path(), name);
}
