/*
 * Runs four independent behaviours, each driven by its own fields and by ops that a scene can
 * call. The fade and the counter do their work in Update and FixedUpdate, the skin change runs on
 * a repeating timer set up in Start, and the flip runs as a tween with a short routine beside it.
 * The fade methods only set end colours and a start time; Update works out the colour from them.
 * References are checked before use, so a missing renderer, label or model is skipped.
 */
#include "scenes/SceneBehaviours.h"

#include <cmath>
#include <string>

#include "engine/anim/Tween.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/reflect/Invoke.h"

void LerpAlpha::Describe(engine::Schema<LerpAlpha>& s) {
    s.field("originalColor", &LerpAlpha::originalColor)
        .field("lerpColor", &LerpAlpha::lerpColor)
        .field("colorStart", &LerpAlpha::colorStart)
        .field("colorEnd", &LerpAlpha::colorEnd)
        .field("timeSinceStartedLerping", &LerpAlpha::timeSinceStartedLerping)
        .field("enableLerp", &LerpAlpha::enableLerp)
        .field("isFade", &LerpAlpha::isFade);
    s.op("FadeIn", &LerpAlpha::FadeIn)
        .op("FadeOut", &LerpAlpha::FadeOut)
        .op("AlphaStatus", &LerpAlpha::AlphaStatus)
        .op("EnableLerp", &LerpAlpha::EnableLerp);
}

void LerpAlpha::Awake() {
    auto* r = object().GetComponentInChildren<engine::MeshRenderer>(true);
    if (!r) {
        engine::Log::Warningf("<color=yellow>LerpAlpha on {}: no renderer below it to fade</color>",
                              object().Path());
        return;
    }
    // Kept as a reference and resolved again in Update, which skips the frame when the renderer is
    // gone.
    renderer_ = engine::Ref<engine::MeshRenderer>(r);
    engine::Material& m = r->material();
    m.blend = true;  // a fade needs the colour's alpha drawn
    originalColor = m.color;
    lerpColor = originalColor;
    // The same colour with alpha 0, so a fade changes only the transparency and not the hue.
    lerpColor.a = 0;
    colorStart = lerpColor;
    colorEnd = originalColor;
    // Until the first fade the blend reads as complete: content placed early in a run shows its colour
    // at once instead of fading in over the run's first second.
    timeSinceStartedLerping = float(engine().time().time) - 1;
}

void LerpAlpha::FadeIn() {
    engine::Log::Info("FadeIn");
    // A fade begins at its fixed end colour, not at the colour now showing, and restarts the
    // one-second clock.
    colorStart = lerpColor;
    colorEnd = originalColor;
    timeSinceStartedLerping = float(engine().time().time);
}

void LerpAlpha::FadeOut() {
    engine::Log::Info("FadeOut");
    colorStart = originalColor;
    colorEnd = lerpColor;
    timeSinceStartedLerping = float(engine().time().time);
}

void LerpAlpha::AlphaStatus() {
    // isFade is true after a fade out, so the first call fades out and the next one fades in.
    // Direct calls to FadeIn or FadeOut leave the flag as it is.
    if (isFade) {
        FadeIn();
        isFade = false;
    } else {
        FadeOut();
        isFade = true;
    }
}

void LerpAlpha::Update() {
    engine::MeshRenderer* r = renderer_.get();
    // Switching enableLerp off stops the colour writes but not the clock: switched on again, the
    // fade continues from the time that has passed by then.
    if (!enableLerp || !r) return;
    // The clock is in seconds and the fade lasts one. A FadeOut begun at 12.0 has t = 0.25 at
    // 12.25, which takes an alpha of 0.8 down to 0.6. Past one second t stays at 1 and the end
    // colour is still written every frame.
    const float t = engine::Clamp01(float(engine().time().time) - timeSinceStartedLerping);
    engine::Material& m = r->material();  // a new skin may have come since the last frame
    m.blend = true;
    m.color = engine::Lerp(colorStart, colorEnd, t);
}

void ChameleonTextureChange::Describe(engine::Schema<ChameleonTextureChange>& s) {
    s.field("defaultBodyRenderer", &ChameleonTextureChange::defaultBodyRenderer)
        .field("defaultLeftEyeRenderer", &ChameleonTextureChange::defaultLeftEyeRenderer)
        .field("defaultRightEyeRenderer", &ChameleonTextureChange::defaultRightEyeRenderer)
        .field("skinMaterial", &ChameleonTextureChange::skinMaterial)
        .field("timeToChange", &ChameleonTextureChange::timeToChange)
        .field("changeRate", &ChameleonTextureChange::changeRate);
    s.op("ChangeSkin", &ChameleonTextureChange::ChangeSkin);
}

void ChameleonTextureChange::Start() {
    // A rate of 0 would change the skin every frame; no skins leaves nothing to pick.
    if (!(changeRate > 0) || skinMaterial.empty()) {
        engine::Log::Warningf(
            "<color=yellow>ChameleonTextureChange on {}: needs skins and a change rate above 0 (rate {}, {} "
            "skins)</color>",
            object().Path(), changeRate, skinMaterial.size());
        return;
    }
    // The method is given by name, so renaming ChangeSkin means changing this string and the op in
    // Describe as well.
    engine::InvokeRepeating(*this, "ChangeSkin", timeToChange, changeRate);
}

void ChameleonTextureChange::ChangeSkin() {
    // Checked again because ChangeSkin is also an op and can be called without passing the test in
    // Start.
    if (skinMaterial.empty()) return;
    // Relies on Range leaving out its upper bound: four skins must give an index from 0 to 3. The
    // same skin can come up twice in a row.
    const auto& skin = skinMaterial[std::size_t(engine::Random::Range(0, int(skinMaterial.size())))];
    // One pick serves all three renderers, so the eyes match the body. Each renderer's whole
    // material list is replaced by that one skin.
    for (auto* r : {defaultBodyRenderer.get(), defaultLeftEyeRenderer.get(), defaultRightEyeRenderer.get()})
        if (r) r->materials = {skin};
}

void CountDownCounter::Describe(engine::Schema<CountDownCounter>& s) {
    s.field("numDisplay", &CountDownCounter::numDisplay)
        .field("isInitiated", &CountDownCounter::isInitiated)
        .field("currentNum", &CountDownCounter::currentNum);
    s.op("SetInitiateStatus", &CountDownCounter::SetInitiateStatus)
        .op("CountDown", &CountDownCounter::CountDown);
}

void CountDownCounter::CountDown() {
    // Adds one physics step per call, so calling the op by hand while the counter runs moves it
    // ahead by an extra step.
    currentNum += engine().time().fixedDeltaTime;
    if (auto* text = numDisplay.get())
        text->text = std::to_string(static_cast<long long>(std::trunc(currentNum)));
}

void CountDownCounter::FixedUpdate() {
    if (isInitiated) CountDown();
}

void RotateClamp::Describe(engine::Schema<RotateClamp>& s) {
    s.field("objectToRotate", &RotateClamp::objectToRotate)
        .field("frontObject", &RotateClamp::frontObject)
        .field("backObject", &RotateClamp::backObject)
        .field("isRear", &RotateClamp::isRear);
    s.op("Rotatestatus", &RotateClamp::Rotatestatus)
        .op("EnableDisableObject", &RotateClamp::EnableDisableObject);
}

void RotateClamp::Rotatestatus() {
    // Every running tween ends, this component's or not, and none of them completes.
    engine::Tweens::Of(engine()).KillAll();
    StartRoutine(Flip());
}

engine::Routine RotateClamp::Flip() {
    engine::SceneObject* model = objectToRotate.get();
    if (!model) {
        engine::Log::Warningf("<color=yellow>RotateClamp on {}: nothing to rotate</color>", object().Path());
        co_return;
    }
    // The tween finishes about a second later, when this component may be gone; the callback goes
    // through a reference instead of a bare `this`.
    engine::Ref<RotateClamp> self(this);
    // Fixed once for the whole flip, so the angle, the objects shown and the final isRear agree
    // even if isRear changes meanwhile.
    const bool toRear = !isRear;
    engine::RotateTo(model->transform(), toRear ? engine::Vec3{-90, 0, 180} : engine::Vec3{-90, 0, 0}, 1)
        .SetEase(engine::Ease::OutQuad)
        .OnComplete([self, toRear] {
            // Exactly one side is switched on. A flip killed midway never gets here, so the
            // objects change only when a later flip completes.
            if (RotateClamp* c = self.get()) c->EnableDisableObject(!toRear, toRear);
        });
    // isRear changes one frame after the turn starts, not at its end. A tap halfway through
    // therefore turns the model back, while calls made before the change aim for the same side.
    co_await engine::NextFrame{};
    isRear = toRear;
}

void RotateClamp::EnableDisableObject(bool front, bool back) {
    for (auto& o : frontObject)
        if (auto* obj = o.get()) obj->SetActive(front);
    for (auto& o : backObject)
        if (auto* obj = o.get()) obj->SetActive(back);
}
