/*
 * Builds an element's cube from a template, switches between that cube and an atom model, and lets
 * the user turn and pinch the atom. GeneratePeriodicCube adds its copy as a child in Awake, and
 * NormalMode_RotObject takes the first child of its own object as the cube whenever it switches
 * views. NormalMode_RotAtomic finds the atom to scale through the NormalMode_RotObject it refers
 * to, but turns its own object. NormalMode_AtomInfo stands apart from these and writes into the
 * shared localisation tokens, where the last atom to write supplies the numbers.
 */
#include "scenes/PeriodicCube.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneFile.h"
#include "engine/ui/Text.h"
#include "platform/localisation/Localization.h"

namespace {

// The pointer axes read a tenth of the pointer's movement in pixels, y up.
constexpr float kAxisPerPixel = 0.1f;

// An unset reference is skipped, so a switch still completes when one of its panels or models is
// not assigned.
void SetActive(const engine::Ref<engine::SceneObject>& o, bool active) {
    if (auto* obj = o.get()) obj->SetActive(active);
}

}  // namespace

void ElementsPreset::Describe(engine::Schema<ElementsPreset>& s) {
    s.field("elementName", &ElementsPreset::elementName)
        .field("electronNumber", &ElementsPreset::electronNumber)
        .field("elementShortForm", &ElementsPreset::elementShortForm)
        .field("atomicNumber", &ElementsPreset::atomicNumber)
        .field("elementCategory", &ElementsPreset::elementCategory)
        .field("elementAtomicStructure", &ElementsPreset::elementAtomicStructure)
        .field("edgeColor", &ElementsPreset::edgeColor)
        .field("facesColor", &ElementsPreset::facesColor)
        .field("outerColor", &ElementsPreset::outerColor);
}

void GeneratePeriodicCube::Describe(engine::Schema<GeneratePeriodicCube>& s) {
    s.field("cubeToInstantiate", &GeneratePeriodicCube::cubeToInstantiate)
        .field("elementsPreset", &GeneratePeriodicCube::elementsPreset)
        .field("position", &GeneratePeriodicCube::position)
        .field("scale", &GeneratePeriodicCube::scale);
}

void GeneratePeriodicCube::Awake() {
    engine::SceneObject* source = cubeToInstantiate.get();
    if (!source) {
        engine::Log::Warningf("<color=yellow>GeneratePeriodicCube on {}: no cube to copy</color>",
                              object().Path());
        return;
    }
    engine::SceneObject* cube = engine::CloneObject(*source, &object());
    if (!cube) return;
    // Shows the copy whatever active state it was cloned with.
    cube->SetActive(true);
    cube->transform().localRotation = engine::QuatIdentity();
    cube->transform().localPosition = position;
    cube->transform().localScale = scale;
    const ElementsPreset& e = elementsPreset;

    if (auto* r = cube->GetComponent<engine::MeshRenderer>()) {
        // The copy's own three materials (a copy shares none with its template).
        const engine::Color colours[] = {e.outerColor, e.edgeColor, e.facesColor};
        // Has to come before the loop, which writes to slots 0, 1 and 2 of the materials directly.
        r->EnsureMaterials();
        for (int i = 0; i < 3; ++i) {
            auto own = std::make_shared<engine::Material>(r->material(i));
            own->SetColor("_Color", colours[i]);
            r->materials[std::size_t(i)] = std::move(own);
        }
    } else {
        engine::Log::Warningf("<color=yellow>GeneratePeriodicCube on {}: the cube has no renderer</color>",
                              object().Path());
    }

    const auto& children = cube->children();
    // The order here is a contract with the template's children: child 0 takes the name, 1 the
    // electron number, 2 the short form, 3 the atomic number and 4 the category. Reordering the
    // children puts the texts in the wrong places.
    const std::string* texts[] = {&e.elementName, &e.electronNumber, &e.elementShortForm, &e.atomicNumber,
                                  &e.elementCategory};
    for (size_t i = 0; i < 5; ++i) {
        engine::Text* text = i < children.size() ? children[i]->GetComponent<engine::Text>() : nullptr;
        if (!text) {
            engine::Log::Warningf(
                "<color=yellow>GeneratePeriodicCube on {}: the cube's child {} has no text</color>",
                object().Path(), i);
            // Only this child is skipped; the remaining texts and the picture are still filled in.
            continue;
        }
        text->text = *texts[i];
        // The category text takes the same colour as the outer material in slot 0.
        if (i == 4) text->color = e.outerColor;
    }
    auto* picture = children.size() > 5 ? children[5]->GetComponent<engine::MeshRenderer>() : nullptr;
    if (!picture) {
        engine::Log::Warningf(
            "<color=yellow>GeneratePeriodicCube on {}: the cube has no structure picture</color>",
            object().Path());
        return;
    }
    std::shared_ptr<engine::Texture> texture;
    // With no picture, or one that fails to load, the texture stays null and is still set below,
    // so the template's own picture is not kept by mistake.
    if (e.elementAtomicStructure) {
        std::string error;
        texture = engine::LoadSpritePicture(*e.elementAtomicStructure, error);
        if (!texture) engine::Log::Warningf("<color=yellow>GeneratePeriodicCube: {}</color>", error);
    }
    picture->EnsureMaterials();
    if (!picture->materials.empty()) {
        // The change is made on a copy of the material, so any other holder of the old one keeps
        // its texture.
        auto own = std::make_shared<engine::Material>(*picture->materials[0]);
        own->SetTexture("_MainTex", std::move(texture));
        picture->materials[0] = std::move(own);
    }
}

void NormalMode_RotObject::Describe(engine::Schema<NormalMode_RotObject>& s) {
    s.field("rotSpeed", &NormalMode_RotObject::rotSpeed)
        .field("changeButtonImage", &NormalMode_RotObject::changeButtonImage)
        .field("atomicSprite", &NormalMode_RotObject::atomicSprite)
        .field("cubeElementSprite", &NormalMode_RotObject::cubeElementSprite)
        .field("WorldCanvas", &NormalMode_RotObject::WorldCanvas)
        .field("CubeInfo", &NormalMode_RotObject::CubeInfo)
        .field("AtomInfo", &NormalMode_RotObject::AtomInfo)
        .field("isOpen", &NormalMode_RotObject::isOpen)
        .field("Cube", &NormalMode_RotObject::Cube)
        .field("Atomic", &NormalMode_RotObject::Atomic)
        .field("resetCubeScale", &NormalMode_RotObject::resetCubeScale)
        .field("resetAtomScale", &NormalMode_RotObject::resetAtomScale);
    s.op("DoubleClickOpen", &NormalMode_RotObject::DoubleClickOpen)
        .op("DoubleClickClose", &NormalMode_RotObject::DoubleClickClose)
        .op("OpenOrCloseInfo", &NormalMode_RotObject::OpenOrCloseInfo)
        .op("ResetOriginPose", &NormalMode_RotObject::ResetOriginPose);
}

// Looked up at each switch rather than once, so a cube added or replaced at run time is found. The
// cube must be the first child, ahead of any other object placed there. With no children, Cube
// keeps the value it had.
void NormalMode_RotObject::TakeFirstChildAsCube() {
    const auto& children = object().children();
    if (children.empty()) {
        engine::Log::Warningf("<color=yellow>NormalMode_RotObject on {}: no cube below it</color>",
                              object().Path());
        return;
    }
    Cube = engine::Ref<engine::SceneObject>(children.front().get());
}

void NormalMode_RotObject::ResetCubeTransform() {
    // The cube's parent is this object: the one the gestures turn and scale.
    transform().localRotation = engine::QuatIdentity();
    // Scaling this object also scales whatever else hangs below it, not just the cube.
    transform().localScale = resetCubeScale;
}

void NormalMode_RotObject::ResetAtomTransform() {
    if (auto* atom = Atomic.get()) {
        atom->transform().localRotation = engine::QuatIdentity();
        atom->transform().localScale = resetAtomScale;
    }
}

// Shows the atom and its panel. Both transforms are reset before the switch, so neither view keeps
// a turn or scale from the last gesture. isOpen is not touched here; OpenOrCloseInfo sets it after
// the call.
void NormalMode_RotObject::DoubleClickOpen() {
    if (auto* image = changeButtonImage.get()) image->sprite = cubeElementSprite;
    TakeFirstChildAsCube();
    ResetCubeTransform();
    ResetAtomTransform();
    SetActive(Cube, false);
    SetActive(Atomic, true);
    SetActive(CubeInfo, false);
    SetActive(AtomInfo, true);
    engine::Log::Info("DoubleClick");
}

void NormalMode_RotObject::DoubleClickClose() {
    if (auto* image = changeButtonImage.get()) image->sprite = atomicSprite;
    TakeFirstChildAsCube();
    ResetCubeTransform();
    ResetAtomTransform();
    SetActive(Cube, true);
    SetActive(Atomic, false);
    SetActive(CubeInfo, true);
    SetActive(AtomInfo, false);
}

// isOpen is true while the atom is the view shown. Starting from false, the first call opens the
// atom and sets it to true, and the second returns to the cube and sets it to false.
void NormalMode_RotObject::OpenOrCloseInfo() {
    if (isOpen) {
        DoubleClickClose();
        isOpen = false;
    } else {
        DoubleClickOpen();
        isOpen = true;
    }
}

// Returns to the cube from either view and clears isOpen, so the next OpenOrCloseInfo opens the
// atom. Unlike DoubleClickClose it uses the Cube already held instead of looking it up, and it
// also switches the world canvas back on.
void NormalMode_RotObject::ResetOriginPose() {
    isOpen = false;
    if (auto* image = changeButtonImage.get()) image->sprite = atomicSprite;
    SetActive(Cube, true);
    if (auto* canvas = WorldCanvas.get(); canvas && !canvas->activeSelf()) canvas->SetActive(true);
    SetActive(Atomic, false);
    SetActive(CubeInfo, true);
    SetActive(AtomInfo, false);
    ResetCubeTransform();
    ResetAtomTransform();
}

void NormalMode_RotAtomic::Describe(engine::Schema<NormalMode_RotAtomic>& s) {
    s.field("rotSpeed", &NormalMode_RotAtomic::rotSpeed)
        .field("zoomOutMin", &NormalMode_RotAtomic::zoomOutMin)
        .field("zoomOutMax", &NormalMode_RotAtomic::zoomOutMax)
        .field("scale", &NormalMode_RotAtomic::scale)
        .field("Cube", &NormalMode_RotAtomic::Cube);
    s.op("ReScale", &NormalMode_RotAtomic::ReScale);
}

// The running value lives in scale and is not read back from the atom, so ReScale changes where
// the next zoom starts without moving the model itself. With limits 0 and 1, a scale of 0.9 and an
// increment of 0.3 give 1. zoomOutMin must not exceed zoomOutMax, as std::clamp requires.
void NormalMode_RotAtomic::zoom(float increment) {
    scale = std::clamp(scale + increment, zoomOutMin, zoomOutMax);
    NormalMode_RotObject* views = Cube.get();
    if (auto* atom = views ? views->Atomic.get() : nullptr)
        atom->transform().localScale = {scale, scale, scale};
}

void NormalMode_RotAtomic::OnPointerDown(const engine::PointerEvent& e) {
    dragging_ = true;
    // A negative finger id is treated as the mouse. Its start point is read from the same source
    // that Update subtracts from, so the first frame of a drag does not jump.
    lastPointer_ = e.fingerId < 0 ? engine().input().mousePosition() : e.position;
}

void NormalMode_RotAtomic::OnPointerUp(const engine::PointerEvent&) {
    dragging_ = false;
}

void NormalMode_RotAtomic::Update() {
    const engine::Input& input = engine().input();
    if (input.touchCount() == 2) {
        const engine::Touch& a = input.GetTouch(0);
        const engine::Touch& b = input.GetTouch(1);
        // Taking away each finger's delta gives its position in the last frame. Fingers that were
        // 200 pixels apart and are now 250 apart add 50 * 0.01 = 0.5 to the scale; closing fingers
        // give a negative increment.
        const float before = glm::distance(a.position - a.deltaPosition, b.position - b.deltaPosition);
        const float now = glm::distance(a.position, b.position);
        zoom((now - before) * 0.01f);
    }
    // The pinch above works without a press on the model; turning needs one begun in OnPointerDown
    // and not yet ended.
    if (!dragging_) return;
    // The finger's (or the mouse's) movement since the last frame.
    engine::Vec2 moved{0, 0};
    if (input.touchCount() > 0) {
        moved = input.GetTouch(0).deltaPosition;
    } else {
        // The mouse movement is worked out from the stored position, which must be refreshed each
        // frame or the same distance would be counted again.
        moved = input.mousePosition() - lastPointer_;
        lastPointer_ = input.mousePosition();
    }
    // A drag of 30 pixels to the right gives mouseX = 3, and with rotSpeed 20 an angle of -60
    // about the vertical. Frame time plays no part, because the movement is already a distance per
    // frame.
    const float mouseX = moved.x * kAxisPerPixel, mouseY = -moved.y * kAxisPerPixel;
    // Pivoting on the object's own position turns it in place, without shifting it.
    const engine::Vec3 at = transform().position();
    transform().RotateAround(at, {0, 1, 0}, -(mouseX * rotSpeed));
    transform().RotateAround(at, {1, 0, 0}, mouseY * rotSpeed);
}

void NormalMode_AtomInfo::Describe(engine::Schema<NormalMode_AtomInfo>& s) {
    s.field("protonNum", &NormalMode_AtomInfo::protonNum)
        .field("neutronNum", &NormalMode_AtomInfo::neutronNum)
        .field("electronNum", &NormalMode_AtomInfo::electronNum)
        .field("valenceNum", &NormalMode_AtomInfo::valenceNum)
        .field("shellNum", &NormalMode_AtomInfo::shellNum);
    s.op("ChangeAtomTokenValue", &NormalMode_AtomInfo::ChangeAtomTokenValue);
}

// The counts are passed as text under fixed token names, which must match the names used in the
// localised strings. After changing a count while the component is enabled, call this again, since
// otherwise the tokens are only rewritten on the next enable.
void NormalMode_AtomInfo::ChangeAtomTokenValue() {
    auto& loc = platform::Localization::Instance();
    loc.SetToken("PROTON", std::to_string(protonNum));
    loc.SetToken("NEUTRON", std::to_string(neutronNum));
    loc.SetToken("ELECTRON", std::to_string(electronNum));
    loc.SetToken("VALENCE", std::to_string(valenceNum));
    loc.SetToken("SHELL", std::to_string(shellNum));
}
