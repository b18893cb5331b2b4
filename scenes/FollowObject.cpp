/*
 * Each physics step, world positions of models are projected through a camera to screen pixels,
 * converted to canvas units and written to the anchoredPosition of UI objects. Two of the
 * components put their UI object straight on the point, while the third covers a fraction of the
 * remaining gap per step. They share CanvasPointOf and BottomLeftAnchored, so scale, y flip and
 * anchors agree. A missing target or camera skips the step.
 */
#include "scenes/FollowObject.h"

#include "ar/PersistentObjectManager.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/ui/RectTransform.h"

namespace {

engine::Camera* NamedCamera(engine::Engine& e, std::string_view name) {
    engine::SceneObject* o = e.Find(name);
    return o ? o->GetComponent<engine::Camera>() : nullptr;
}

// Pixels per canvas unit of the canvas the object is drawn on, as the UI layout works it out.
float PixelsPerUnit(engine::SceneObject& ui) {
    // The scale comes from the scaler on the canvas above the object; without a canvas or a
    // scaler, fixed 720 by 1280 figures stand in, so that callers still have a scale to divide by.
    const engine::Screen& screen = ui.engine().screen();
    auto* canvas = ui.GetComponentInParent<engine::Canvas>();
    auto* scaler = canvas ? canvas->object().GetComponent<engine::CanvasScaler>() : nullptr;
    return scaler ? scaler->ScaleFor(screen.width, screen.height)
                  : engine::CanvasScale({720, 1280}, 0.5f, screen.width, screen.height);
}

engine::RectTransform& BottomLeftAnchored(engine::SceneObject& ui) {
    auto* rect = ui.GetComponent<engine::RectTransform>();
    if (!rect) rect = ui.AddComponent<engine::RectTransform>();
    // Pinned on each call, because anchoredPosition counts from the anchors: with centred or
    // stretched ones the same numbers would land elsewhere.
    rect->anchorMin = rect->anchorMax = {0, 0};
    return *rect;
}

}  // namespace

engine::Vec2 CanvasPointOf(engine::SceneObject& ui, engine::Vec3 screen) {
    const float scale = PixelsPerUnit(ui);
    // Pixels count down from the top and canvas units up from the bottom, so y is flipped before
    // scaling. On a screen 1080 high at scale 1.5, the point (300, 180) becomes (200, 600).
    const float height = float(ui.engine().screen().height);
    return {screen.x / scale, (height - screen.y) / scale};
}

void PlaceAtScreenPoint(engine::SceneObject& ui, engine::Vec3 screen) {
    BottomLeftAnchored(ui).anchoredPosition = CanvasPointOf(ui, screen);
}

void TextFollowObject::Describe(engine::Schema<TextFollowObject>& s) {
    s.field("info", &TextFollowObject::info).field("aRCam", &TextFollowObject::aRCam);
}

void TextFollowObject::FixedUpdate() {
    // Tried again on each step while the reference is empty, so a camera that turns up later is
    // still found.
    if (!aRCam) aRCam.Reset(NamedCamera(engine(), "ARCamera"));
    auto* button = info.get();
    auto* camera = aRCam.get();
    if (!button || !camera) return;
    PlaceAtScreenPoint(button->object(), camera->WorldToScreenPoint(transform().position()));
}

void UIComponentFollowObject::Describe(engine::Schema<UIComponentFollowObject>& s) {
    s.field("iconLabel", &UIComponentFollowObject::iconLabel);
}

void UIComponentFollowObject::FixedUpdate() {
    auto* label = iconLabel.get();
    auto* camera = engine::Camera::Main(engine());
    if (!label || !camera) return;
    PlaceAtScreenPoint(*label, camera->WorldToScreenPoint(transform().position()));
}

void SmoothUIFollow::Describe(engine::Schema<SmoothUIFollow>& s) {
    using T = SmoothUIFollow;
    // The two camera references are not registered here, since Awake looks them up by name.
    s.field("mainParent", &T::mainParent)
        .field("target", &T::target)
        .field("offSet", &T::offSet)
        .field("canvas", &T::canvas)
        .field("followSpeed", &T::followSpeed)
        .field("scaleMultiplier", &T::scaleMultiplier);
}

void SmoothUIFollow::Awake() {
    arCamera.Reset(NamedCamera(engine(), "ARCamera"));
    persistentCamera.Reset(NamedCamera(engine(), "Camera - Persistent Object"));
}

void SmoothUIFollow::FixedUpdate() {
    auto* followed = target.get();
    if (!followed) return;
    PersistentObjectManager* pom = PersistentObjectManager::instance.get();
    const bool held = pom && pom->persistentObject.get();
    // While the manager holds a persistent object its own camera is preferred; if that one was not
    // found the AR camera serves, and the main camera is the last resort.
    engine::Camera* camera = held && persistentCamera ? persistentCamera.get() : arCamera.get();
    if (!camera) camera = engine::Camera::Main(engine());
    if (!camera) return;
    // The fraction of the gap closed per step: at speed 5 and a step of 0.02 s it is 0.1, so a gap
    // of 100 units shrinks to 90, then to 81. A product above 1 would overshoot the goal.
    const float step = followSpeed * engine().time().fixedDeltaTime;
    engine::RectTransform& rect = BottomLeftAnchored(object());
    const engine::Vec2 goal =
        CanvasPointOf(object(), camera->WorldToScreenPoint(followed->transform().position())) +
        engine::Vec2{offSet.x, offSet.y};
    rect.anchoredPosition = rect.anchoredPosition + (goal - rect.anchoredPosition) * step;
    if (auto* main = mainParent.get(); main && main->parent()) {
        // The scale glides by the same fraction, toward the scale of the parent of mainParent, so
        // size and position settle together.
        const engine::Vec3 goalScale = main->parent()->transform().localScale * scaleMultiplier;
        transform().localScale = transform().localScale + (goalScale - transform().localScale) * step;
    }
}
