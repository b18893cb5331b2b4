/*
 * Switches card content between two states when a registered op is called. Interchange,
 * InterchangeStatus, SetTapStatus and OpenPanel read a bool, apply one side of the pair and flip
 * the bool, while Toggle keeps no flag and asks the object itself. The changes to pictures,
 * animators and paired objects go through three helpers that skip an empty reference, so a partly
 * filled component still flips its flag and changes what it can.
 */
#include "scenes/Toggles.h"

#include "engine/core/SceneObject.h"

namespace {
void Activate(engine::Ref<engine::SceneObject>& o, bool on) {
    if (auto* p = o.get()) p->SetActive(on);
}
void Play(engine::Ref<engine::Animator>& a, const std::string& state) {
    if (auto* p = a.get()) p->Play(state);
}
// Only the image is checked: a null sprite is assigned too.
void Picture(engine::Ref<engine::Image>& image, const std::shared_ptr<engine::Sprite>& sprite) {
    if (auto* p = image.get()) p->sprite = sprite;
}
}  // namespace

void InterchangeGameObject::Describe(engine::Schema<InterchangeGameObject>& s) {
    s.field("firstObject", &InterchangeGameObject::firstObject)
        .field("secondObject", &InterchangeGameObject::secondObject)
        .field("isChange", &InterchangeGameObject::isChange);
    // Ops and fields are known by these strings, so renaming a method in C++ leaves its registered
    // name as it was.
    s.op("ResetInterchange", &InterchangeGameObject::ResetInterchange)
        .op("Interchange", &InterchangeGameObject::Interchange);
}

void InterchangeGameObject::ResetInterchange() {
    Activate(firstObject, true);
    Activate(secondObject, false);
}

void InterchangeGameObject::Interchange() {
    if (isChange) {
        isChange = false;
        Activate(secondObject, true);
        Activate(firstObject, false);
    } else {
        isChange = true;
        ResetInterchange();
    }
}

void InterchangeTrexElephant::Describe(engine::Schema<InterchangeTrexElephant>& s) {
    using T = InterchangeTrexElephant;
    s.field("imageHolder", &T::imageHolder)
        .field("trexIcon", &T::trexIcon)
        .field("elephantIcon", &T::elephantIcon)
        .field("trexAnimator", &T::trexAnimator)
        .field("elephantAnimator", &T::elephantAnimator)
        .field("elephantGameObject", &T::elephantGameObject)
        .field("trexGameObject", &T::trexGameObject)
        .field("isTrex", &T::isTrex);
    s.op("InterchangeStatus", &T::InterchangeStatus);
}

void InterchangeTrexElephant::Start() {
    // The picture shows the animal that is not on the card: the elephant's icon while the trex is
    // active.
    Picture(imageHolder, elephantIcon);
    Activate(trexGameObject, true);
    Activate(elephantGameObject, false);
}

void InterchangeTrexElephant::InterchangeStatus() {
    if (isTrex) {
        isTrex = false;
        Picture(imageHolder, trexIcon);
        // The incoming animal is made active before its animator is told to play, an order that
        // matters if the animator sits on that object.
        Activate(elephantGameObject, true);
        Activate(trexGameObject, false);
        Play(elephantAnimator, "idle B");
    } else {
        isTrex = true;
        Picture(imageHolder, elephantIcon);
        Activate(trexGameObject, true);
        Activate(elephantGameObject, false);
        Play(trexAnimator, "IdleA 0");
    }
}

void TapPlayAnimation::Describe(engine::Schema<TapPlayAnimation>& s) {
    s.field("objectAnimation", &TapPlayAnimation::objectAnimation)
        .field("isPlay", &TapPlayAnimation::isPlay)
        .field("forwardAnimationName", &TapPlayAnimation::forwardAnimationName)
        .field("reversedAnimationName", &TapPlayAnimation::reversedAnimationName);
    s.op("SetTapStatus", &TapPlayAnimation::SetTapStatus).op("Reset", &TapPlayAnimation::Reset);
}

void TapPlayAnimation::SetTapStatus() {
    if (isPlay) {
        Play(objectAnimation, reversedAnimationName);
        isPlay = false;
    } else {
        Play(objectAnimation, forwardAnimationName);
        isPlay = true;
    }
}

void TapPlayAnimation::Reset() {
    // Plays the reversed state whatever isPlay says, and leaves the flag so that the next tap
    // plays forward.
    Play(objectAnimation, reversedAnimationName);
    isPlay = false;
}

void ToggleGameobject::Describe(engine::Schema<ToggleGameobject>& s) {
    s.field("go", &ToggleGameobject::go);
    s.op("Toggle", &ToggleGameobject::Toggle);
}

void ToggleGameobject::Toggle() {
    // The state is read from the object each time, so the toggle stays right when other code has
    // shown or hidden it in between.
    if (auto* o = go.get()) o->SetActive(!o->activeSelf());
}

void CameraPanel::Describe(engine::Schema<CameraPanel>& s) {
    s.field("isOpen", &CameraPanel::isOpen)
        .field("buttonImage", &CameraPanel::buttonImage)
        .field("settingsClose", &CameraPanel::settingsClose)
        .field("settingsOpen", &CameraPanel::settingsOpen)
        .field("settingsPanelAnimation", &CameraPanel::settingsPanelAnimation);
    s.op("OpenPanel", &CameraPanel::OpenPanel);
}

void CameraPanel::OpenPanel() {
    // The button's picture offers the next action: opening the panel puts up settingsClose, and
    // closing it puts up settingsOpen.
    if (isOpen) {
        Picture(buttonImage, settingsOpen);
        Play(settingsPanelAnimation, "cameraSettings 0");
        isOpen = false;
    } else {
        Picture(buttonImage, settingsClose);
        Play(settingsPanelAnimation, "cameraSettings");
        isOpen = true;
    }
}
