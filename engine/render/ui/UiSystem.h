#pragma once
// The UI drawn as pixels and operated by touch. Paint lays the UI model out for the screen and fills
// a draw list: images and sprites, button looks (normal, pressed, disabled), sliders, toggles, input
// fields with their caret, texts, all faded by their canvas groups; one atlas texture for glyphs and
// small sprites keeps a screen to a draw call or a few. A steady frame allocates nothing.
//
// Each frame's input phase runs the touches (and the mouse, when no touches come) through the hit
// test: a touch that begins on the topmost interactable control presses it (its pressed look while
// held), and a release inside the same control clicks it, through the control's own click (the path
// the front end's `tap` takes). Sliders follow the finger; a tapped input field takes the typed text
// (Backspace deletes, Return submits). A touch that begins on no UI is left for the 3D scene:
// TouchOverUi / HitTest tell the scene's gestures which touches to ignore.
#include <array>
#include <string>

#include "engine/core/Engine.h"
#include "engine/render/UiDrawList.h"
#include "engine/render/ui/UiLayout.h"
#include "engine/render/ui/UiText.h"

namespace engine {

class Selectable;
class InputField;

class UiSystem {
  public:
    // A UI system that takes the engine's touches while it lives (the caller paints it).
    explicit UiSystem(Engine& engine);
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // The engine's own, made on first use and kept as long as the engine: it takes the touches from
    // then on and paints through the engine's renderer.
    static UiSystem& Of(Engine& engine);
    // The UI system taking `engine`'s touches, or none.
    static UiSystem* Find(const Engine& engine);

    void Paint(int width, int height, UiDrawList& out);

    // Whether a UI object that takes touches (a control, or an image that is a raycast target) is
    // under `point` (screen pixels).
    bool HitTest(Vec2 point);
    // The laid-out node of a drawn UI object, on the size last painted (the engine's screen before the
    // first paint). False when the object is not drawn.
    bool Locate(const SceneObject& object, UiNode& node);
    // Whether the touch with this finger began on the UI (and so belongs to it, up to the frame it ends).
    bool TouchOverUi(int fingerId) const;

    Selectable* pressed() const { return pressed_.get(); }
    InputField* focused() const { return focused_.get(); }
    UiText& text() { return text_; }
    UiLayout& layout() { return layout_; }

  private:
    struct OwnedByEngine {};
    UiSystem(Engine& engine, OwnedByEngine);
    struct Hit {
        SceneObject* target = nullptr;  // topmost raycast target under the point
        Component* control = nullptr;   // the control it belongs to (itself or a parent)
        UiRect controlRect;
        float scale = 1;
        bool interactable = false;
    };
    void OnInput();
    Hit HitAt(Vec2 point);
    void Press(int finger, Vec2 point);
    void Drag(int finger, Vec2 point);
    void Release(int finger, Vec2 point, bool cancelled);
    void Type();
    void ScreenSize(int& width, int& height) const;

    Engine& engine_;
    UiText text_;
    UiLayout layout_{text_};
    int hook_ = 0;
    int paintedWidth_ = 0, paintedHeight_ = 0;
    std::uint64_t paints_ = 0;

    Ref<Selectable> pressed_;
    int pressedFinger_ = 0;
    UiRect pressedRect_;
    float pressedScale_ = 1;
    Ref<InputField> focused_;
    std::array<int, 10> fingersOverUi_{};
    std::size_t fingersOverUiCount_ = 0;
    std::array<int, 10> fingersEnded_{};  // over the UI until the next frame
    std::size_t fingersEndedCount_ = 0;
    bool mouseDown_ = false;
    std::string masked_;  // reused for password fields
    friend class UiPainterVisitor;
};

}  // namespace engine
