/*
 * Declares five independent controllers over a base of static helpers that hold no data. The
 * public Ref fields are the ones each Describe registers, and the controllers read them without
 * assigning them, so they must be filled from outside before an operation can have its effect.
 * Control enters through the public operations, passes to the helpers and ends in the referenced
 * animators, views and objects. No controller refers to another.
 */
#pragma once
// The organ-system models' controllers: each operation, bound to the model's buttons, switches animator
// states, views, buttons and models in a fixed order and keeps no state of its own. Every controller
// has an open and a close button of which exactly one is shown after each operation.
#include "engine/anim/Animator.h"
#include "engine/anim/PathFollower.h"
#include "engine/core/Component.h"
#include "engine/input/Gestures.h"
#include "engine/reflect/Schema.h"
#include "engine/ui/View.h"
#include "scenes/EnableDisableGameobjects.h"
#include "scenes/InterchangeAudioClipLabels.h"
#include "scenes/ResetModelObject.h"

namespace engine {
// A declaration is enough for the Ref field in LungController. The full type is included only
// where Stop is called on it.
class AudioSource;
}

// What the controllers share: playing states, switching views and buttons.
class AnatomyController : public engine::Component {
  protected:
    // The helpers are static and act only on the reference passed in, so each call shows which
    // field it affects.
    static void Play(engine::Ref<engine::Animator>& a, const char* state);
    static void ShowView(engine::Ref<engine::View>& v, bool shown);
    static void Activate(engine::Ref<engine::SceneObject>& o, bool active);
    static void HideList(engine::Ref<EnableDisableGameobjects>& l);
    static void HideList(engine::Ref<EnableDisableViews>& l);
    static void DefaultClip(engine::Ref<InterchangeAudioClipLabels>& c);
    // Open shown and close hidden, or the reverse.
    static void OpenShown(engine::Ref<engine::SceneObject>& open, engine::Ref<engine::SceneObject>& close,
                          bool openShown);
};

// Offers two presentations that exclude each other: the animated model with its text, and the
// process shown by a follower on a path. Starting one puts the other to rest.
class DigestiveController : public AnatomyController {
  public:
    void PlayAnimation();
    void StopAnimation();
    void ShowProcess();
    void ResetAll();
    void Start() override;
    static void Describe(engine::Schema<DigestiveController>& s);

    // The first two animators change state together. _labelProcess goes with the path follower
    // instead and is idle while they play.
    engine::Ref<engine::Animator> _digestiveAnimator, _digestiveTextAnimator, _labelProcess;
    engine::Ref<engine::PathFollower> pathFollower;
    engine::Ref<InterchangeAudioClipLabels> _interchangeAudioClip;
    engine::Ref<engine::View> _imageTargetView;
    engine::Ref<engine::SceneObject> _openAnimationButton, _closenAnimationButton;

  private:
    // Used by the operations that leave the process. Start only hides the follower and does not
    // move it.
    void FollowerToStartHidden();
};

// A single animator carries the heartbeat, the label and the zoom states, so playing one replaces
// the others. Two button pairs show what can be done next.
class HeartController : public AnatomyController {
  public:
    void PlayHeartAnim();
    void StopHeartAnim();
    void ZoomInAnim();
    void ZoomOutAnim();
    void ResetAll();
    static void Describe(engine::Schema<HeartController>& s);

    engine::Ref<engine::Animator> _heartAnimator;
    engine::Ref<InterchangeAudioClipLabels> _interchangeAudioClip;
    engine::Ref<ResetModelObject> resetObject;
    engine::Ref<engine::View> _imageTargetView;
    engine::Ref<engine::SceneObject> _openAnimationButton, _closenAnimationButton, _zoomInButton,
        _zoomOutButton;

  private:
    void ResetTransform();
    // Every operation sets both pairs through this, so neither keeps a value from an earlier
    // operation.
    void Buttons(bool openShown, bool zoomInShown);
};

// Switches between three looks: lungs apart with their label shown and dragging off, lungs joined
// with dragging on, and the model hidden for a video.
class LungController : public AnatomyController {
  public:
    void PlayLungAnimation();
    void StopLungAnimation();
    void PlayVideo();
    void ResetAll();
    static void Describe(engine::Schema<LungController>& s);

    engine::Ref<engine::AudioSource> mainAudioSource;
    engine::Ref<engine::Animator> _lungAnimator;
    engine::Ref<InterchangeAudioClipLabels> _interchangeAudioClip;
    // This list holds objects and the next one views. They are cleared together whenever the
    // exploded view is left.
    engine::Ref<EnableDisableGameobjects> _enableDisableGameobjects;
    engine::Ref<EnableDisableViews> _enableDisableViews;
    engine::Ref<engine::SceneObject> lungModel;
    engine::Ref<engine::View> _lungsLabel;
    engine::Ref<engine::SceneObject> _openAnimationButton, _closenAnimationButton;
    engine::Ref<engine::ManualRotate> dragRotate;
    engine::Ref<ResetModelObject> resetModelObject;

  private:
    void DragRotation(bool on);
};

// Works on two levels, the whole system and the kidney. The zoom operations keep
// urinarySystemModel and kidneyModel opposite, one active and the other not.
class UrinarySystemController : public AnatomyController {
  public:
    void OpenUrinarySystem();
    void CloseUrinarySystem();
    void ZoomInKidney();
    void ZoomOutKidney();
    void ResetAll();
    static void Describe(engine::Schema<UrinarySystemController>& s);

    engine::Ref<engine::SceneObject> urinarySystemModel;
    engine::Ref<engine::Animator> _urinaryAnimator, _urinaryTextAnimator;
    engine::Ref<InterchangeAudioClipLabels> _interchangeAudioClip;
    // _imageTargetView goes with the whole system: ZoomInKidney hides it and ZoomOutKidney shows
    // it again.
    engine::Ref<engine::View> _urinaryLabel, _imageTargetView;
    engine::Ref<engine::SceneObject> _openUrinaryAnimationButton, _closeUrinaryAnimationButton;
    engine::Ref<engine::SceneObject> kidneyModel;
    engine::Ref<engine::View> _kidneyLabel, _zoomKidneyView;
    engine::Ref<EnableDisableGameobjects> _enableDisableGameobjectsKidney;
    engine::Ref<engine::SceneObject> _openKidneyAnimationButton, _closeKidneyAnimationButton;
    engine::Ref<engine::SceneObject> nephronModel;
    engine::Ref<engine::View> _zoomNephronView;
    engine::Ref<EnableDisableGameobjects> _enableDisableGameobjectsNephron;
    engine::Ref<engine::SceneObject> _openNephronAnimationButton, _closeNephronAnimationButton;

  private:
    void BothNewState();
};

// Shows or hides one view of labels and clears the list of items that goes with it. It attaches
// its open and close operations to the buttons itself, in Start.
class SkeletonController : public AnatomyController {
  public:
    void OpenLabels();
    void CloseLabels();
    void ResetAll();
    void Start() override;
    static void Describe(engine::Schema<SkeletonController>& s);

    engine::Ref<InterchangeAudioClipLabels> _interchangeAudioClip;
    engine::Ref<EnableDisableGameobjects> _enableDisableGameobjects;
    engine::Ref<engine::View> _skeletonLabel;
    engine::Ref<engine::SceneObject> _openAnimationButton, _closenAnimationButton;
};
