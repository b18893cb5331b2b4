/*
 * Drives five organ-system models by switching named animator states and by showing or hiding
 * views, buttons and objects. Each Describe registers a controller's references and operations
 * with the schema, and the operations then work through the base class helpers, which skip a
 * reference that yields null, so a model lacking some part still gets the rest of the operation.
 * No operation checks which one ran before it: it writes the end state it wants outright, and
 * whatever it leaves out stays as the previous operation left it.
 */
#include "scenes/AnatomyControllers.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"

using engine::Schema;

// ---- shared ----

void AnatomyController::Play(engine::Ref<engine::Animator>& a, const char* state) {
    // A null animator is passed over without a log entry, so an unset field shows only as a model
    // that does not move. The state is looked up by its text, so the names used below must match
    // those in the animator.
    if (auto* animator = a.get()) animator->Play(state);
}
// The flag names the wanted end state, so calls can be repeated without toggling anything.
void AnatomyController::ShowView(engine::Ref<engine::View>& v, bool shown) {
    if (auto* view = v.get()) shown ? view->Show() : view->Hide();
}
void AnatomyController::Activate(engine::Ref<engine::SceneObject>& o, bool active) {
    if (auto* object = o.get()) object->SetActive(active);
}
// The type of the list picks the overload. Both list classes give the method the same name, even
// where the list holds views.
void AnatomyController::HideList(engine::Ref<EnableDisableGameobjects>& l) {
    if (auto* list = l.get()) list->DisableAllGameObjectsInArray();
}
void AnatomyController::HideList(engine::Ref<EnableDisableViews>& l) {
    if (auto* list = l.get()) list->DisableAllGameObjectsInArray();
}
void AnatomyController::DefaultClip(engine::Ref<InterchangeAudioClipLabels>& c) {
    if (auto* clips = c.get()) clips->ChangeToDefaultAudioClip();
}
// One flag gives the two buttons opposite values, so a call with both references set cannot leave
// the pair both shown or both hidden: openShown false makes open inactive and close active.
void AnatomyController::OpenShown(engine::Ref<engine::SceneObject>& open,
                                  engine::Ref<engine::SceneObject>& close, bool openShown) {
    Activate(open, openShown);
    Activate(close, !openShown);
}

// ---- digestive system ----

void DigestiveController::Describe(Schema<DigestiveController>& s) {
    // The quoted names are what the schema knows the fields by, separate from the C++ identifiers.
    // Changing a string changes that outside name, even when the member keeps its own.
    s.field("_digestiveAnimator", &DigestiveController::_digestiveAnimator)
        .field("_digestiveTextAnimator", &DigestiveController::_digestiveTextAnimator)
        .field("_labelProcess", &DigestiveController::_labelProcess)
        .field("pathFollower", &DigestiveController::pathFollower)
        .field("_interchangeAudioClip", &DigestiveController::_interchangeAudioClip)
        .field("_imageTargetView", &DigestiveController::_imageTargetView)
        .field("_openAnimationButton", &DigestiveController::_openAnimationButton)
        .field("_closenAnimationButton", &DigestiveController::_closenAnimationButton);
    s.op("PlayAnimation", &DigestiveController::PlayAnimation)
        .op("StopAnimation", &DigestiveController::StopAnimation)
        .op("ShowProcess", &DigestiveController::ShowProcess)
        .op("ResetAll", &DigestiveController::ResetAll);
}

// Moves the follower back first and hides it second, so that when ShowProcess activates it again
// it appears at the start of its path and not where it was last stopped.
void DigestiveController::FollowerToStartHidden() {
    if (auto* f = pathFollower.get()) {
        f->ResetToStart();
        f->object().SetActive(false);
    }
}

// Puts the process side at rest before a button is used. The two digestive animators and the
// button pair are left as the scene has them.
void DigestiveController::Start() {
    if (auto* f = pathFollower.get()) f->object().SetActive(false);
    Play(_labelProcess, "DigestionProcessIdle");
}

// Also ends a process that ShowProcess may have started, by hiding the follower and idling its
// label, so the two presentations do not run over each other.
void DigestiveController::PlayAnimation() {
    Play(_digestiveAnimator, "Digestive");
    Play(_digestiveTextAnimator, "Text Anim");
    OpenShown(_openAnimationButton, _closenAnimationButton, false);
    FollowerToStartHidden();
    Play(_labelProcess, "DigestionProcessIdle");
}

// Ends either presentation, whichever is running, because nothing records which one was started.
void DigestiveController::StopAnimation() {
    Play(_digestiveAnimator, "New State");
    Play(_digestiveTextAnimator, "New State");
    OpenShown(_openAnimationButton, _closenAnimationButton, true);
    FollowerToStartHidden();
    Play(_labelProcess, "DigestionProcessIdle");
}

// Counterpart of PlayAnimation: the model and its text go to rest while the follower and the
// process label run. The open button is shown because the model animation is no longer playing and
// can be started from here.
void DigestiveController::ShowProcess() {
    Play(_labelProcess, "DigestionProcess");
    Play(_digestiveAnimator, "New State");
    Play(_digestiveTextAnimator, "New State");
    if (auto* f = pathFollower.get()) {
        // Start and FollowerToStartHidden leave this object inactive, so it is activated before it
        // is told to move.
        f->object().SetActive(true);
        f->StartMovement();
    }
    OpenShown(_openAnimationButton, _closenAnimationButton, true);
}

// StopAnimation's steps plus the default audio clip and the hidden target view. No other operation
// of this class touches those two, so nothing here shows the view again.
void DigestiveController::ResetAll() {
    Play(_digestiveAnimator, "New State");
    Play(_digestiveTextAnimator, "New State");
    FollowerToStartHidden();
    Play(_labelProcess, "DigestionProcessIdle");
    DefaultClip(_interchangeAudioClip);
    ShowView(_imageTargetView, false);
    OpenShown(_openAnimationButton, _closenAnimationButton, true);
}

// ---- heart ----

void HeartController::Describe(Schema<HeartController>& s) {
    s.field("_heartAnimator", &HeartController::_heartAnimator)
        .field("_interchangeAudioClip", &HeartController::_interchangeAudioClip)
        .field("resetObject", &HeartController::resetObject)
        .field("_imageTargetView", &HeartController::_imageTargetView)
        .field("_openAnimationButton", &HeartController::_openAnimationButton)
        .field("_closenAnimationButton", &HeartController::_closenAnimationButton)
        .field("_zoomInButton", &HeartController::_zoomInButton)
        .field("_zoomOutButton", &HeartController::_zoomOutButton);
    s.op("PlayHeartAnim", &HeartController::PlayHeartAnim)
        .op("StopHeartAnim", &HeartController::StopHeartAnim)
        .op("ZoomInAnim", &HeartController::ZoomInAnim)
        .op("ZoomOutAnim", &HeartController::ZoomOutAnim)
        .op("ResetAll", &HeartController::ResetAll);
}

// All five heart operations call this, so the model is put back through resetObject whenever its
// animator changes state.
void HeartController::ResetTransform() {
    if (auto* r = resetObject.get()) r->ResetTransformOrigin();
}

// Sets two button pairs from two flags. PlayHeartAnim passes (false, true), ZoomInAnim (true,
// false) and the other three (true, true). The pair (false, false) is not used, since the label
// and the zoom are not open together.
void HeartController::Buttons(bool openShown, bool zoomInShown) {
    OpenShown(_openAnimationButton, _closenAnimationButton, openShown);
    Activate(_zoomInButton, zoomInShown);
    Activate(_zoomOutButton, !zoomInShown);
}

// Zoom in stays on offer while this label is open. Pressing it replaces the state on the same
// animator, with no StopHeartAnim needed in between.
void HeartController::PlayHeartAnim() {
    Play(_heartAnimator, "HeartLabel1Open");
    ResetTransform();
    Buttons(false, true);
}

void HeartController::StopHeartAnim() {
    Play(_heartAnimator, "HeartLabel1Close");
    ResetTransform();
    Buttons(true, true);
}

// Shows the open button again even if the first label was open: the new state has replaced that
// one, so there is nothing left for the close button to end.
void HeartController::ZoomInAnim() {
    Play(_heartAnimator, "HeartLabel2Open");
    ResetTransform();
    Buttons(true, false);
}

void HeartController::ZoomOutAnim() {
    Play(_heartAnimator, "HeartLabel2Close");
    ResetTransform();
    Buttons(true, true);
}

// Goes to a state of its own and not to one of the Close states, which StopHeartAnim and
// ZoomOutAnim use to leave a label or a zoom.
void HeartController::ResetAll() {
    Play(_heartAnimator, "Hearbeat");
    DefaultClip(_interchangeAudioClip);
    ShowView(_imageTargetView, false);
    Buttons(true, true);
    ResetTransform();
}

// ---- lungs ----

void LungController::Describe(Schema<LungController>& s) {
    s.field("mainAudioSource", &LungController::mainAudioSource)
        .field("_lungAnimator", &LungController::_lungAnimator)
        .field("_interchangeAudioClip", &LungController::_interchangeAudioClip)
        .field("_enableDisableGameobjects", &LungController::_enableDisableGameobjects)
        .field("_enableDisableViews", &LungController::_enableDisableViews)
        .field("lungModel", &LungController::lungModel)
        .field("_lungsLabel", &LungController::_lungsLabel)
        .field("_openAnimationButton", &LungController::_openAnimationButton)
        .field("_closenAnimationButton", &LungController::_closenAnimationButton)
        .field("dragRotate", &LungController::dragRotate)
        .field("resetModelObject", &LungController::resetModelObject);
    s.op("PlayLungAnimation", &LungController::PlayLungAnimation)
        .op("StopLungAnimation", &LungController::StopLungAnimation)
        .op("PlayVideo", &LungController::PlayVideo)
        .op("ResetAll", &LungController::ResetAll);
}

// PlayLungAnimation is the one caller that turns dragging off. StopLungAnimation and PlayVideo
// turn it on again.
void LungController::DragRotation(bool on) {
    if (auto* d = dragRotate.get()) d->SetEnabled(on);
}

void LungController::PlayLungAnimation() {
    OpenShown(_openAnimationButton, _closenAnimationButton, false);
    // PlayVideo may have left the model inactive, so it is brought back before its animation is
    // asked for.
    Activate(lungModel, true);
    Play(_lungAnimator, "LungsExploded");
    ShowView(_lungsLabel, true);
    DragRotation(false);
}

// Clears both lists as well as the label, so items opened while the lungs were apart do not stay
// up over the joined model.
void LungController::StopLungAnimation() {
    OpenShown(_openAnimationButton, _closenAnimationButton, true);
    HideList(_enableDisableGameobjects);
    HideList(_enableDisableViews);
    Play(_lungAnimator, "LungsJoin");
    ShowView(_lungsLabel, false);
    DragRotation(true);
}

// Clears the way for a video by hiding the model, its label and the listed items. The video itself
// is not started here. Dragging is turned on in case the call comes from the exploded view, where
// it is off.
void LungController::PlayVideo() {
    OpenShown(_openAnimationButton, _closenAnimationButton, true);
    Activate(lungModel, false);
    ShowView(_lungsLabel, false);
    HideList(_enableDisableGameobjects);
    HideList(_enableDisableViews);
    // The sound is stopped, not muted, and no operation of this class starts it again.
    if (auto* a = mainAudioSource.get()) a->Stop();
    DragRotation(true);
}

void LungController::ResetAll() {
    Play(_lungAnimator, "Lungs Animation");
    DefaultClip(_interchangeAudioClip);
    HideList(_enableDisableGameobjects);
    HideList(_enableDisableViews);
    // Needed when the reset follows PlayVideo, which hides the model.
    Activate(lungModel, true);
    ShowView(_lungsLabel, false);
    OpenShown(_openAnimationButton, _closenAnimationButton, true);
}

// ---- urinary system ----

void UrinarySystemController::Describe(Schema<UrinarySystemController>& s) {
    using U = UrinarySystemController;
    s.field("urinarySystemModel", &U::urinarySystemModel)
        .field("_urinaryAnimator", &U::_urinaryAnimator)
        .field("_urinaryTextAnimator", &U::_urinaryTextAnimator)
        .field("_interchangeAudioClip", &U::_interchangeAudioClip)
        .field("_urinaryLabel", &U::_urinaryLabel)
        .field("_imageTargetView", &U::_imageTargetView)
        .field("_openUrinaryAnimationButton", &U::_openUrinaryAnimationButton)
        .field("_closeUrinaryAnimationButton", &U::_closeUrinaryAnimationButton)
        .field("kidneyModel", &U::kidneyModel)
        .field("_kidneyLabel", &U::_kidneyLabel)
        .field("_zoomKidneyView", &U::_zoomKidneyView)
        .field("_enableDisableGameobjectsKidney", &U::_enableDisableGameobjectsKidney)
        .field("_openKidneyAnimationButton", &U::_openKidneyAnimationButton)
        .field("_closeKidneyAnimationButton", &U::_closeKidneyAnimationButton)
        .field("nephronModel", &U::nephronModel)
        .field("_zoomNephronView", &U::_zoomNephronView)
        .field("_enableDisableGameobjectsNephron", &U::_enableDisableGameobjectsNephron)
        .field("_openNephronAnimationButton", &U::_openNephronAnimationButton)
        .field("_closeNephronAnimationButton", &U::_closeNephronAnimationButton);
    s.op("OpenUrinarySystem", &U::OpenUrinarySystem)
        .op("CloseUrinarySystem", &U::CloseUrinarySystem)
        .op("ZoomInKidney", &U::ZoomInKidney)
        .op("ZoomOutKidney", &U::ZoomOutKidney)
        .op("ResetAll", &U::ResetAll);
}

// The model and its text have separate animators, which must go to rest together or the text would
// play on over a still model.
void UrinarySystemController::BothNewState() {
    Play(_urinaryAnimator, "New State");
    Play(_urinaryTextAnimator, "New State");
}

// CloseUrinarySystem undoes each of these steps: both animators, the label and the button pair.
void UrinarySystemController::OpenUrinarySystem() {
    Play(_urinaryAnimator, "Urinary Rotate");
    Play(_urinaryTextAnimator, "Text Anim");
    ShowView(_urinaryLabel, true);
    OpenShown(_openUrinaryAnimationButton, _closeUrinaryAnimationButton, false);
}

void UrinarySystemController::CloseUrinarySystem() {
    BothNewState();
    ShowView(_urinaryLabel, false);
    OpenShown(_openUrinaryAnimationButton, _closeUrinaryAnimationButton, true);
}

// Swaps the whole system for the kidney. The system is first put in its closed look, with
// animators at rest, label hidden and open button shown, so that it is not found half open when
// ZoomOutKidney brings it back.
void UrinarySystemController::ZoomInKidney() {
    BothNewState();
    Activate(urinarySystemModel, false);
    Activate(kidneyModel, true);
    ShowView(_zoomKidneyView, true);
    ShowView(_imageTargetView, false);
    ShowView(_urinaryLabel, false);
    OpenShown(_openUrinaryAnimationButton, _closeUrinaryAnimationButton, true);
}

// Undoes the swap and also closes what may have been opened in the kidney view. ZoomInKidney does
// not set the kidney label, list or buttons itself, so it relies on this cleanup to find them
// closed the next time.
void UrinarySystemController::ZoomOutKidney() {
    BothNewState();
    Activate(urinarySystemModel, true);
    Activate(kidneyModel, false);
    ShowView(_imageTargetView, true);
    ShowView(_zoomKidneyView, false);
    ShowView(_kidneyLabel, false);
    HideList(_enableDisableGameobjectsKidney);
    OpenShown(_openUrinaryAnimationButton, _closeUrinaryAnimationButton, true);
    OpenShown(_openKidneyAnimationButton, _closeKidneyAnimationButton, true);
}

void UrinarySystemController::ResetAll() {
    ShowView(_imageTargetView, false);
    BothNewState();
    DefaultClip(_interchangeAudioClip);
    // Both lists are cleared whichever level is in view, since the class does not record the
    // level.
    HideList(_enableDisableGameobjectsKidney);
    HideList(_enableDisableGameobjectsNephron);
    ShowView(_urinaryLabel, false);
    OpenShown(_openUrinaryAnimationButton, _closeUrinaryAnimationButton, true);
}

// ---- skeleton ----

void SkeletonController::Describe(Schema<SkeletonController>& s) {
    s.field("_interchangeAudioClip", &SkeletonController::_interchangeAudioClip)
        .field("_enableDisableGameobjects", &SkeletonController::_enableDisableGameobjects)
        .field("_skeletonLabel", &SkeletonController::_skeletonLabel)
        .field("_openAnimationButton", &SkeletonController::_openAnimationButton)
        .field("_closenAnimationButton", &SkeletonController::_closenAnimationButton);
    s.op("OpenLabels", &SkeletonController::OpenLabels)
        .op("CloseLabels", &SkeletonController::CloseLabels)
        .op("ResetAll", &SkeletonController::ResetAll);
}

void SkeletonController::Start() {
    // A captured this could dangle if a button outlived the controller. The listeners hold a Ref
    // instead, look it up at each press and do nothing when it yields null.
    engine::Ref<SkeletonController> self(this);
    // Each button is wired on its own. A missing object, or one without a Button component, costs
    // only that button's listener and is not logged.
    if (auto* o = _openAnimationButton.get())
        if (auto* b = o->GetComponent<engine::Button>())
            b->onClick.AddListener([self] {
                if (auto* me = self.get()) me->OpenLabels();
            });
    if (auto* o = _closenAnimationButton.get())
        if (auto* b = o->GetComponent<engine::Button>())
            b->onClick.AddListener([self] {
                if (auto* me = self.get()) me->CloseLabels();
            });
}

void SkeletonController::OpenLabels() {
    ShowView(_skeletonLabel, true);
    OpenShown(_openAnimationButton, _closenAnimationButton, false);
}

// More than the reverse of OpenLabels: it also clears the list, so items opened among the labels
// go away with them.
void SkeletonController::CloseLabels() {
    ShowView(_skeletonLabel, false);
    OpenShown(_openAnimationButton, _closenAnimationButton, true);
    HideList(_enableDisableGameobjects);
}

// CloseLabels plus the default audio clip. This controller has no animator to bring back to rest.
void SkeletonController::ResetAll() {
    DefaultClip(_interchangeAudioClip);
    HideList(_enableDisableGameobjects);
    ShowView(_skeletonLabel, false);
    OpenShown(_openAnimationButton, _closenAnimationButton, true);
}
