/*
 * Small independent components that switch card content, sharing little beyond the SpriteName
 * helper's use in picture selection. The particle switch polls the hierarchy each frame, while the
 * shader, picture and removal operations act when called. DestroyPrefab also registers itself in a
 * static reference for as long as it lives.
 */
#include "scenes/ContentSwitches.h"

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"

void ChangeSeasonsPosition::Describe(engine::Schema<ChangeSeasonsPosition>& s) {
    s.field("particleFront", &ChangeSeasonsPosition::particleFront)
        .field("particleDown", &ChangeSeasonsPosition::particleDown)
        .field("heldParentName", &ChangeSeasonsPosition::heldParentName);
}

void ChangeSeasonsPosition::Update() {
    const engine::SceneObject* holder = object().parent();
    // Looks two levels up. A missing parent or grandparent counts as not held, so exactly one of
    // the two effects is asked to be active at a time.
    const bool held = holder && holder->parent() && holder->parent()->name() == heldParentName;
    if (auto* front = particleFront.get()) front->SetActive(held);
    if (auto* down = particleDown.get()) down->SetActive(!held);
}

void ChangeShaderEffect::Describe(engine::Schema<ChangeShaderEffect>& s) {
    s.field("mat", &ChangeShaderEffect::mat);
    s.op("SetEffectOn", &ChangeShaderEffect::SetEffectOn)
        .op("SetEffectOff", &ChangeShaderEffect::SetEffectOff);
}

void ChangeShaderEffect::Start() {
    // An image assigned beforehand is kept; the object's own is only the fallback.
    if (!mat) mat.Reset(object().GetComponent<engine::Image>());
    if (!mat) engine::Log::Warningf("ChangeShaderEffect on {}: no image of its own", object().Path());
}

// "On" clears the two keywords and "off" sets them: the picture's shader draws its plain look without
// them and the grey, wavy one with them.
void ChangeShaderEffect::SetEffectOn() {
    if (auto* image = mat.get()) {
        image->DisableKeyword("GREYSCALE_ON");
        image->DisableKeyword("WAVEUV_ON");
    }
}

void ChangeShaderEffect::SetEffectOff() {
    if (auto* image = mat.get()) {
        image->EnableKeyword("GREYSCALE_ON");
        image->EnableKeyword("WAVEUV_ON");
    }
}

std::string SpriteName(const engine::Sprite& sprite) {
    // A path such as "cards/spring.png" gives "spring". Only the last extension goes, so
    // "a/b.c.png" gives "b.c".
    return std::filesystem::path(sprite.path).stem().string();
}

void ImageSelectionOnClick::Describe(engine::Schema<ImageSelectionOnClick>& s) {
    s.field("originTrandsformScale", &ImageSelectionOnClick::originTrandsformScale)
        .field("imageInfoPlaceholder", &ImageSelectionOnClick::imageInfoPlaceholder)
        .field("imageInfoSprite", &ImageSelectionOnClick::imageInfoSprite);
    s.op("ChangeImagePlaceHolder", &ImageSelectionOnClick::ChangeImagePlaceHolder)
        .op("ResetImageTransform", &ImageSelectionOnClick::ResetImageTransform);
}

void ImageSelectionOnClick::ChangeImagePlaceHolder(std::string imageName) {
    auto* placeholder = imageInfoPlaceholder.get();
    if (!placeholder) return;
    std::shared_ptr<engine::Sprite> chosen;
    for (const auto& sprite : imageInfoSprite)
        if (sprite && SpriteName(*sprite) == imageName) chosen = sprite;  // the last match wins
    // With no sprite of that name the placeholder keeps its present picture.
    if (chosen) placeholder->sprite = chosen;
}

void ImageSelectionOnClick::ResetImageTransform() {
    transform().localScale = originTrandsformScale;
    // The scale is restored on this object but the position on its parent, so both levels return
    // to their places.
    if (auto* parent = object().parent()) parent->transform().localPosition = {0, 0, 0};
}

void DestroyPrefab::Describe(engine::Schema<DestroyPrefab>& s) {
    s.op("DestroyPrefabObject", &DestroyPrefab::DestroyPrefabObject);
}

void DestroyPrefab::Awake() {
    // The latest one to wake takes the shared slot, so OnDestroy must check that it still holds it
    // before clearing.
    instance = this;
}

void DestroyPrefab::OnDestroy() {
    if (instance.get() == this) instance.Reset();
}

void DestroyPrefab::DestroyPrefabObject() {
    engine::SceneObject* level = &object();
    // Three descents lead from this object to its great-grandchild. No child at the first level is
    // the normal empty state and returns silently; a gap further down is logged. Only the object
    // reached is destroyed, so the holders above it remain for the next copy.
    for (int depth = 1; depth <= 3; ++depth) {
        if (level->childCount() == 0) {
            // Nothing placed (or a holder without its copy): there is nothing to remove.
            if (depth > 1) engine::Log::Warningf("DestroyPrefab on {}: no copy to remove", object().Path());
            return;
        }
        level = level->GetChild(0);
    }
    engine().Destroy(level);
}
