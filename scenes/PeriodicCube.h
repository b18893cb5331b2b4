#pragma once
// The periodic table's element cubes and atom models: a cube built from an element's record, the
// switch between the cube and its atom, the atom turned by a finger and scaled by a pinch, and the
// atom's particle counts handed to the localised panel texts as tokens.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/reflect/Schema.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"

// One element's record.
struct ElementsPreset {
    std::string elementName;
    std::string electronNumber;
    std::string elementShortForm;
    std::string atomicNumber;
    std::string elementCategory;
    std::shared_ptr<engine::Sprite> elementAtomicStructure;  // the picture of the atom's structure
    engine::Color edgeColor, facesColor, outerColor;

    static void Describe(engine::Schema<ElementsPreset>& s);
};

// Copies `cubeToInstantiate` under itself when first active and dresses the copy from the record: its
// renderer's three materials (outer, edge, faces), the five texts of its first five children and the
// structure picture on the sixth.
class GeneratePeriodicCube : public engine::Component {
  public:
    void Awake() override;
    static void Describe(engine::Schema<GeneratePeriodicCube>& s);

    engine::Ref<engine::SceneObject> cubeToInstantiate;
    ElementsPreset elementsPreset;
    engine::Vec3 position{0, 0, 0};
    engine::Vec3 scale{1, 1, 1};
};

// The element cube and its atom shown in turn; every switch puts both back unturned at their
// starting scales. The switch button shows the view it leads to.
class NormalMode_RotObject : public engine::Component {
  public:
    void DoubleClickOpen();
    void DoubleClickClose();
    void OpenOrCloseInfo();
    void ResetOriginPose();
    static void Describe(engine::Schema<NormalMode_RotObject>& s);

    float rotSpeed = 20;
    engine::Ref<engine::Image> changeButtonImage;
    std::shared_ptr<engine::Sprite> atomicSprite, cubeElementSprite;
    engine::Ref<engine::SceneObject> WorldCanvas, CubeInfo, AtomInfo;
    bool isOpen = false;
    engine::Ref<engine::SceneObject> Cube, Atomic;
    engine::Vec3 resetCubeScale{1, 1, 1};
    engine::Vec3 resetAtomScale{0.5f, 0.5f, 0.5f};

  private:
    void TakeFirstChildAsCube();
    void ResetCubeTransform();
    void ResetAtomTransform();
};

// On the atom model: two fingers scale it (100 pixels of spread add 1, within the zoom limits), and a
// pointer pressed on its collider turns it about the world's vertical and right axes.
class NormalMode_RotAtomic : public engine::Component {
  public:
    void ReScale(float Rescale) { scale = Rescale; }
    void Update() override;
    void OnPointerDown(const engine::PointerEvent& e) override;
    void OnPointerUp(const engine::PointerEvent& e) override;
    void OnDisable() override { dragging_ = false; }
    static void Describe(engine::Schema<NormalMode_RotAtomic>& s);

    float rotSpeed = 20;
    float zoomOutMin = 0, zoomOutMax = 1;
    float scale = 0;
    engine::Ref<NormalMode_RotObject> Cube;

  private:
    void zoom(float increment);
    bool dragging_ = false;
    engine::Vec2 lastPointer_{0, 0};
};

// Each time it is enabled, the tokens PROTON, NEUTRON, ELECTRON, VALENCE and SHELL take this atom's numbers.
class NormalMode_AtomInfo : public engine::Component {
  public:
    void OnEnable() override { ChangeAtomTokenValue(); }
    void ChangeAtomTokenValue();
    static void Describe(engine::Schema<NormalMode_AtomInfo>& s);

    int protonNum = 0, neutronNum = 0, electronNum = 0, valenceNum = 0, shellNum = 0;
};
