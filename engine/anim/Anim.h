#pragma once
// Animation: animators with named states and parameters, single-clip animations and tweens.
// Animators and animations advance by scaled game time in the engine's animate phase.
#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/anim/Tween.h"

namespace engine {

// Adds "Animator" and "Animation" to the registry.
void RegisterAnimComponents();

}  // namespace engine
