/*
 * Drives an information panel for cross sections of a solid, plus a selector for several solids
 * and a switch between two kinds of view. Choosing a cut direction loads its list at index 0;
 * SetShape then updates the texts, the visible shape, the narration and the step buttons, and
 * OpenPanel slides the panel in. InfoNext and InfoBack move the index and go through SetShape
 * again. Init must run before the cut buttons respond, as it attaches their listeners.
 */
#include "scenes/CrossSectionInfo.h"

#include "engine/anim/Animator.h"
#include "engine/anim/Tween.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {
void Interactable(engine::Ref<engine::Button>& b, bool on) {
    if (auto* p = b.get()) p->SetInteractable(on);
}
// Switches the button's whole object, so it disappears rather than just refusing clicks.
void Shown(engine::Ref<engine::Button>& b, bool on) {
    if (auto* p = b.get()) p->object().SetActive(on);
}
void SetText(engine::Ref<engine::Text>& t, const std::string& value) {
    if (auto* p = t.get()) p->text = value;
}
// Binds a click to a member function. The listener holds a Ref instead of the bare pointer, so a
// click that arrives after the component is gone does nothing.
template <typename C>
void OnClick(engine::Ref<engine::Button>& b, C* self, void (C::*op)()) {
    auto* button = b.get();
    if (!button) return;
    engine::Ref<C> ref(self);
    button->onClick.AddListener([ref, op] {
        if (auto* me = ref.get()) (me->*op)();
    });
}
}  // namespace

void CutInfo::Describe(engine::Schema<CutInfo>& s) {
    s.field("shapeName", &CutInfo::shapeName)
        .field("shape", &CutInfo::shape)
        .field("narrationClip", &CutInfo::narrationClip)
        .field("description", &CutInfo::description)
        .field("animationName", &CutInfo::animationName);
}

void CrossSectionInfo::Describe(engine::Schema<CrossSectionInfo>& s) {
    using C = CrossSectionInfo;
    s.field("defaultShape", &C::defaultShape)
        .field("horizontalButton", &C::horizontalButton)
        .field("verticalButton", &C::verticalButton)
        .field("diagonalButton", &C::diagonalButton)
        .field("previousDescButton", &C::previousDescButton)
        .field("nextDescButton", &C::nextDescButton)
        .field("narrationButton", &C::narrationButton)
        .field("openPanelButton", &C::openPanelButton)
        .field("closePanelButton", &C::closePanelButton)
        .field("descriptionPanel", &C::descriptionPanel)
        .field("crossSectionName", &C::crossSectionName)
        .field("crossSectionDescription", &C::crossSectionDescription)
        .field("horizontalCutInfoList", &C::horizontalCutInfoList)
        .field("verticalCutInfoList", &C::verticalCutInfoList)
        .field("diagonalCutInfoList", &C::diagonalCutInfoList)
        .field("currentShape", &C::currentShape)
        .field("currentIndex", &C::currentIndex);
    s.op("Init", &C::Init)
        .op("SetShape", &C::SetShape)
        .op("PlayNarration", &C::PlayNarration)
        .op("ShowHorizontalCut", &C::ShowHorizontalCut)
        .op("ShowVerticalCut", &C::ShowVerticalCut)
        .op("ShowDiagonalCut", &C::ShowDiagonalCut)
        .op("InfoNext", &C::InfoNext)
        .op("InfoBack", &C::InfoBack)
        .op("OpenPanel", &C::OpenPanel)
        .op("ClosePanel", &C::ClosePanel)
        .op("ResetShape", &C::ResetShape);
}

void CrossSectionInfo::Awake() {
    // Stays empty if the object has no audio source; narration is then skipped while texts, shapes
    // and animations still work.
    audioSource.Reset(object().GetComponent<engine::AudioSource>());
}

// Meant to run once: each call adds another set of listeners, and with two sets one click on next
// would advance two cuts.
void CrossSectionInfo::Init() {
    if (auto* panel = descriptionPanel.get()) panel->SetActive(false);
    OnClick(horizontalButton, this, &CrossSectionInfo::ShowHorizontalCut);
    OnClick(verticalButton, this, &CrossSectionInfo::ShowVerticalCut);
    OnClick(diagonalButton, this, &CrossSectionInfo::ShowDiagonalCut);
    OnClick(previousDescButton, this, &CrossSectionInfo::InfoBack);
    OnClick(nextDescButton, this, &CrossSectionInfo::InfoNext);
    OnClick(narrationButton, this, &CrossSectionInfo::PlayNarration);
    OnClick(openPanelButton, this, &CrossSectionInfo::OpenPanel);
    OnClick(closePanelButton, this, &CrossSectionInfo::ClosePanel);
    // A direction without any cuts cannot be chosen.
    Interactable(horizontalButton, !horizontalCutInfoList.empty());
    Interactable(verticalButton, !verticalCutInfoList.empty());
    Interactable(diagonalButton, !diagonalCutInfoList.empty());
}

void CrossSectionInfo::Update() {
    auto* source = audioSource.get();
    // Checked every frame, so the button becomes available again as soon as the clip ends, without
    // a callback.
    Interactable(narrationButton, !(source && source->isPlaying()));
}

const CutInfo* CrossSectionInfo::Current() const {
    // Covers an empty list as well, where index 0 is already out of range. The returned pointer
    // refers into currentCutInfoList and must not be kept once that list is replaced.
    if (currentIndex < 0 || currentIndex >= int(currentCutInfoList.size())) return nullptr;
    return &currentCutInfoList[currentIndex];
}

// The index and list must be in place before SetShape reads them through Current. SetShape also
// activates the panel before OpenPanel starts to slide it.
void CrossSectionInfo::ShowCut(const std::vector<CutInfo>& list) {
    currentIndex = 0;
    currentCutInfoList = list;
    SetShape();
    OpenPanel();
}

void CrossSectionInfo::ShowHorizontalCut() {
    ShowCut(horizontalCutInfoList);
}
void CrossSectionInfo::ShowVerticalCut() {
    ShowCut(verticalCutInfoList);
}
void CrossSectionInfo::ShowDiagonalCut() {
    ShowCut(diagonalCutInfoList);
}

void CrossSectionInfo::SetShape() {
    const CutInfo* cut = Current();
    if (!cut) return;  // an empty list has nothing to show
    if (auto* panel = descriptionPanel.get(); panel && !panel->activeInHierarchy()) panel->SetActive(true);
    SetText(crossSectionName, cut->shapeName);
    SetText(crossSectionDescription, cut->description);
    // Hiding comes before showing, so a cut that reuses the shape already on screen still ends up
    // visible.
    if (auto* shown = currentShape.get()) shown->SetActive(false);
    currentShape = cut->shape;
    if (auto* shown = currentShape.get()) shown->SetActive(true);
    // Has to follow the change of currentShape, because the animation is played on whichever shape
    // that names.
    PlayNarration();
    // Back is closed at index 0. Next stays open whenever the list has several cuts; InfoNext
    // closes it when pressed on the last one.
    Interactable(previousDescButton, currentIndex > 0);
    Interactable(nextDescButton, currentCutInfoList.size() > 1);
}

void CrossSectionInfo::PlayNarration() {
    const CutInfo* cut = Current();
    if (!cut) return;
    // The animation starts on every call, even when the narration check further down returns
    // early.
    if (auto* shown = currentShape.get())
        if (auto* animator = shown->GetComponent<engine::Animator>(); animator && !cut->animationName.empty())
            animator->Play(cut->animationName);
    auto* source = audioSource.get();
    // A clip already sounding is left to finish; it is neither restarted nor replaced.
    if (!source || source->isPlaying() || !cut->narrationClip) return;
    source->clip = cut->narrationClip;
    source->Play();
}

void CrossSectionInfo::InfoNext() {
    Interactable(previousDescButton, true);
    // With three cuts, presses at index 0 and 1 move to 1 and 2, and a press at 2 only disables
    // the button. The conversion to int comes before the subtraction, so an empty list gives -1
    // instead of a huge unsigned value.
    if (currentIndex >= int(currentCutInfoList.size()) - 1) {
        Interactable(nextDescButton, false);
        return;
    }
    ++currentIndex;
    SetShape();
}

void CrossSectionInfo::InfoBack() {
    --currentIndex;
    // Going from 1 to 0 disables the button, and a press at 0 is clamped from -1 back to 0, so
    // SetShape receives no negative index.
    if (currentIndex <= 0) {
        currentIndex = 0;
        Interactable(previousDescButton, false);
    }
    SetShape();
}

void CrossSectionInfo::SlidePanel(float to) {
    auto* panel = descriptionPanel.get();
    if (!panel) return;
    auto* rect = panel->GetComponent<engine::RectTransform>();
    if (!rect) {
        engine::Log::Warningf("The description panel {} has no RectTransform to slide", panel->name());
        return;
    }
    auto& tweens = engine::Tweens::Of(engine());
    // Opening and closing animate the same value, so a slide still under way is dropped first. The
    // new one starts from the present height, which lets a half-open panel turn round without a
    // jump.
    tweens.Kill(rect);
    engine::Ref<engine::RectTransform> link(rect);
    tweens
        .To(rect, rect->anchoredPosition.y, to, 1.0f,
            [link](float y) {
                // The tween calls this on later frames, so the rectangle is looked up again each
                // time in case it has been destroyed.
                if (auto* r = link.get()) r->anchoredPosition.y = y;
            })
        .SetEase(engine::Ease::InSine)
        .SetSnapping(true)
        .SetLink(engine::Ref<engine::SceneObject>(panel));
}

// The two buttons swap at once, before the slide has finished, so the opposite action is available
// during the movement.
void CrossSectionInfo::OpenPanel() {
    Shown(openPanelButton, false);
    Shown(closePanelButton, true);
    SlidePanel(kPanelUp);
}

void CrossSectionInfo::ClosePanel() {
    Shown(openPanelButton, true);
    Shown(closePanelButton, false);
    SlidePanel(kPanelDown);
}

// Returns to the default solid and deactivates the panel directly, without sliding it. The loaded
// cut list stays, with its index back at the first entry.
void CrossSectionInfo::ResetShape() {
    if (auto* shown = currentShape.get()) shown->SetActive(false);
    currentShape = defaultShape;
    if (auto* shown = currentShape.get()) shown->SetActive(true);
    currentIndex = 0;
    if (auto* panel = descriptionPanel.get()) panel->SetActive(false);
}

// ---- several solids ----

void CrossectionItems::Describe(engine::Schema<CrossectionItems>& s) {
    s.field("objectName", &CrossectionItems::objectName)
        .field("objectGameObject", &CrossectionItems::objectGameObject);
}

void CrossectionObjectSelector::Describe(engine::Schema<CrossectionObjectSelector>& s) {
    s.field("objectNameText", &CrossectionObjectSelector::objectNameText)
        .field("previousButton", &CrossectionObjectSelector::previousButton)
        .field("nextButton", &CrossectionObjectSelector::nextButton)
        .field("crossectionItems", &CrossectionObjectSelector::crossectionItems)
        .field("currentIndex", &CrossectionObjectSelector::currentIndex);
    s.op("ResetIndex", &CrossectionObjectSelector::ResetIndex)
        .op("Next", &CrossectionObjectSelector::Next)
        .op("Previous", &CrossectionObjectSelector::Previous);
}

void CrossectionObjectSelector::ShowCurrent() {
    if (crossectionItems.empty()) return;
    SetText(objectNameText, crossectionItems[currentIndex].objectName);
    // All solids are hidden before the chosen one is shown, so an object used by two entries is
    // not hidden again by the other. currentIndex must be within the list here; Next and Previous
    // wrap it to keep it so.
    for (auto& item : crossectionItems)
        if (auto* o = item.objectGameObject.get()) o->SetActive(false);
    if (auto* o = crossectionItems[currentIndex].objectGameObject.get()) o->SetActive(true);
}

void CrossectionObjectSelector::ResetIndex() {
    currentIndex = 0;
    ShowCurrent();
}

void CrossectionObjectSelector::Next() {
    if (crossectionItems.empty()) return;
    // Wraps at the end: with three solids, index 2 is followed by 0.
    if (++currentIndex >= int(crossectionItems.size())) currentIndex = 0;
    ShowCurrent();
}

void CrossectionObjectSelector::Previous() {
    if (crossectionItems.empty()) return;
    // Wraps the other way, from index 0 to the last solid, which is 2 of three.
    if (--currentIndex < 0) currentIndex = int(crossectionItems.size()) - 1;
    ShowCurrent();
}

// ---- orthographic and six views ----

void OrthographicInfo::Describe(engine::Schema<OrthographicInfo>& s) {
    using O = OrthographicInfo;
    s.field("orthoButtonImg", &O::orthoButtonImg)
        .field("orthoSprite", &O::orthoSprite)
        .field("sixViewSprite", &O::sixViewSprite)
        .field("orthographicButton", &O::orthographicButton)
        .field("buttonText", &O::buttonText)
        .field("playableDirector", &O::playableDirector)
        .field("isOrtho", &O::isOrtho)
        .field("orthographicObject", &O::orthographicObject)
        .field("sixViewObject", &O::sixViewObject);
    s.op("OpenCloseOrthoSixView", &O::OpenCloseOrthoSixView).op("ResetShape", &O::ResetShape);
}

void OrthographicInfo::Start() {
    OnClick(orthographicButton, this, &OrthographicInfo::OpenCloseOrthoSixView);
}

void OrthographicInfo::OpenCloseOrthoSixView() {
    if (isOrtho) {
        // The picture and label name the view that the next press will bring, not the one on
        // screen: while the six views are shown the button reads "Orthographic".
        if (auto* img = orthoButtonImg.get()) img->sprite = orthoSprite;
        if (auto* o = orthographicObject.get()) o->SetActive(false);
        if (auto* o = sixViewObject.get()) o->SetActive(true);
        isOrtho = false;
        SetText(buttonText, "Orthographic");
    } else {
        // Returning to the orthographic view is the same as a full reset, so it also rewinds the
        // timeline.
        ResetShape();
    }
}

void OrthographicInfo::ResetShape() {
    if (auto* img = orthoButtonImg.get()) img->sprite = sixViewSprite;
    if (auto* o = orthographicObject.get()) o->SetActive(true);
    if (auto* o = sixViewObject.get()) o->SetActive(false);
    isOrtho = true;
    SetText(buttonText, "6 Views");
    if (auto* director = playableDirector.get()) {
        // The time is set to zero before Evaluate, so the scene is brought to the beginning of the
        // timeline instead of staying where playback had got to.
        director->time = 0;
        director->Stop();
        director->Evaluate();
    }
}
