/*
 * Paints the UI and turns touches, mouse and keys into calls on its controls. Both halves walk the
 * same layout, so a hit test sees the rectangles that painting uses. OnInput runs in the engine's
 * input phase and feeds Press, Drag and Release, then Type; Paint walks the layout with a visitor
 * that appends quads to a draw list. Input sets the pressed and focused controls, and painting
 * reads them for tints, borders and the caret. Paint in turn records the screen size that later
 * hit tests use.
 */
#include "engine/render/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/log/Log.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine {

namespace {

// Plain pointers that own nothing: a UiSystem adds itself in its constructor and erases itself in
// its destructor. An engine may appear more than once.
std::vector<std::pair<const Engine*, UiSystem*>>& Systems() {
    static std::vector<std::pair<const Engine*, UiSystem*>> systems;
    return systems;
}

// The order decides which control wins when an object carries several. Null means that the object
// has no control.
Component* ControlOf(const UiParts& p) {
    if (p.button) return p.button;
    if (p.toggle) return p.toggle;
    if (p.slider) return p.slider;
    if (p.field) return p.field;
    return nullptr;
}

// The right and bottom edges are outside, so two rectangles that touch never both claim a point,
// and an empty one claims none. With x 100 and width 50, 100 is inside and 150 is not.
bool Inside(const UiRect& r, Vec2 p) {
    return p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height;
}

Color Times(Color a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

Color Faded(Color c, float alpha) {
    c.a *= alpha;
    return c;
}

// Where a slider's handle travels: the bar less half a handle at each end.
float SliderFraction(const UiRect& r, float x, float scale) {
    // Must stay the same handle size as in DrawSlider, or the handle drifts away from the finger.
    // For a bar 400 wide and 60 high at scale 1 the handle is min(60, 56, 100) = 56 and the span
    // 344, so a point 200 from the left gives (200 - 28) / 344 = 0.5.
    float handle = std::min(std::min(r.height, UiLayout::kSliderHeight * scale), r.width / 4);
    float span = r.width - handle;
    // A bar of no width has no span, and the test avoids dividing by zero. Clamping pins the value
    // when a drag runs past either end.
    return span > 0 ? Clamp01((x - r.x - handle / 2) / span) : 0;
}

}  // namespace

// ---- painting ----

class UiPainterVisitor : public UiVisitor {
  public:
    // Unscaled time drives the caret, so it keeps blinking when game time is slowed or stopped.
    UiPainterVisitor(UiSystem& ui, UiDrawList& out)
        : ui_(ui),
          out_(out),
          atlas_(ui.text_.atlas()),
          white_(atlas_.whiteUv()),
          time_(ui.engine_.time().unscaledTime) {}

    // Draws one object from back to front: canvas background, then its image or backing, then the
    // control's parts, then text. Children are visited later and so land on top.
    bool Enter(const UiNode& n) override {
        const UiParts p = UiParts::Of(*n.object);
        const float s = n.scale;
        if (auto* canvas = p.canvas; canvas && canvas->background.a > 0)
            Solid(n.rect, Faded(canvas->background, n.alpha));

        // Disabled wins over pressed. An object without a selectable keeps a white tint, which
        // changes nothing when multiplied.
        Selectable* selectable = p.selectable;
        Color tint{1, 1, 1, 1};
        if (selectable) {
            bool disabled = !selectable->interactable || !n.interactable;
            tint = disabled                           ? selectable->disabledColor
                   : ui_.pressed_.get() == selectable ? selectable->pressedColor
                                                      : selectable->normalColor;
        }
        tint.a *= n.alpha;

        // Just one backing is drawn. An image replaces the panel's cover and the button's default
        // light grey, even where the image itself is transparent.
        if (auto* image = p.image) {
            DrawImage(*image, n.rect, Times(image->color, tint));
        } else if (n.panel && n.canvas && n.canvas->background.a > 0) {
            // A panel covers what was drawn before it in the canvas's own colour.
            Solid(n.rect, Faded(n.canvas->background, n.alpha));
        } else if (p.button) {
            Solid(n.rect, Times({0.93f, 0.93f, 0.93f, 1}, tint));
        }
        // The group alpha goes in beside the tint because a progress bar throws the tint away but
        // must still fade.
        if (auto* slider = p.slider) DrawSlider(*slider, n.rect, s, tint, n.alpha);
        if (auto* toggle = p.toggle) DrawToggle(*toggle, n.rect, s, tint);
        // An input field draws its own text, so a Text on the same object is not drawn. Other text
        // fades with its groups but ignores the tint, so a label keeps its colour on a disabled
        // button.
        if (auto* field = p.field) {
            DrawInputField(*field, n.rect, s, tint);
        } else if (auto* text = p.text) {
            DrawText(*text, n, Faded(text->color, n.alpha));
        }
        return true;
    }

  private:
    void Quad(const std::shared_ptr<Texture>& texture, UiRect r, float u0, float v0, float u1, float v1,
              Color c) {
        if (c.a <= 0.002f || r.width <= 0 || r.height <= 0) return;
        // Taken before the corners are pushed, so it is the index of the first one. With 8
        // vertices in the list, the two triangles are 8, 9, 10 and 8, 10, 11.
        auto base = std::uint32_t(out_.vertices.size());
        out_.vertices.push_back({{r.x, r.y}, {u0, v0}, c});
        out_.vertices.push_back({{r.x + r.width, r.y}, {u1, v0}, c});
        out_.vertices.push_back({{r.x + r.width, r.y + r.height}, {u1, v1}, c});
        out_.vertices.push_back({{r.x, r.y + r.height}, {u0, v1}, c});
        auto first = std::uint32_t(out_.indices.size());
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) out_.indices.push_back(base + i);
        // Only the last command may be extended: joining an earlier one would change the drawing
        // order. Its indices are contiguous because every quad appends its six at the end of the
        // list.
        const UiDrawCommand* last = out_.commands.empty() ? nullptr : &out_.commands.back();
        if (last && last->texture == texture && SameClip(last->clip, clip_)) {
            out_.commands.back().indexCount += 6;
        } else {
            UiDrawCommand cmd;
            cmd.texture = texture;
            cmd.clip = clip_;
            cmd.firstIndex = first;
            cmd.indexCount = 6;
            out_.commands.push_back(std::move(cmd));
        }
    }

    static bool SameClip(const UiRect& a, const UiRect& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }

    // All four corners sample the atlas's white point, so plain rectangles share a texture with
    // the glyphs and can join the same draw command.
    void Solid(const UiRect& r, Color c) {
        Quad(atlas_.texture(), r, white_.x, white_.y, white_.x, white_.y, c);
    }

    // The fill is painted over the edge colour, leaving a border visible. If the borders use up
    // the whole width or height, Quad drops the fill and just the edge colour remains.
    void Frame(const UiRect& r, float border, Color edge, Color fill) {
        Solid(r, edge);
        Solid({r.x + border, r.y + border, r.width - 2 * border, r.height - 2 * border}, fill);
    }

    // Takes the sprite from the atlas if it is there, else from a texture of its own, else draws a
    // plain rectangle in the image's colour.
    void DrawImage(const Image& image, UiRect r, Color c) {
        float fill = Clamp01(image.fillAmount);
        const AtlasEntry& e = atlas_.SpriteEntry(image.sprite);
        float u0 = white_.x, v0 = white_.y, u1 = white_.x, v1 = white_.y;
        const std::shared_ptr<Texture>* texture = &atlas_.texture();
        // Keeps the sprite's own texture alive until Quad has copied the pointer, since the
        // texture variable only points at it.
        std::shared_ptr<Texture> own;
        if (e.ok) {
            u0 = e.u0, v0 = e.v0, u1 = e.u1, v1 = e.v1;
        } else if (image.sprite && (own = atlas_.SpriteTexture(image.sprite))) {
            u0 = 0, v0 = 0, u1 = 1, v1 = 1;
            texture = &own;
        }
        // Filled from the left: the loading bars and timers of the screens.
        r.width *= fill;
        // The texture range shrinks with the width, so the picture is cut off and not squeezed. At
        // fill 0.25, a 200 pixel image with u from 0.5 to 0.7 becomes 50 pixels with u ending at
        // 0.55.
        u1 = u0 + (u1 - u0) * fill;
        Quad(*texture, r, u0, v0, u1, v1, c);
    }

    void DrawSlider(const Slider& slider, UiRect r, float s, Color tint, float alpha) {
        r.height = std::min(r.height, UiLayout::kSliderHeight * s);  // the bar's band, above any label
        // A slider nobody may move is a progress bar (the loading screen's): a thicker bar, no handle.
        bool progress = !slider.interactable;
        // The tint is the disabled colour here, which would dim the bar, so white with the group
        // alpha replaces it.
        if (progress) tint = {1, 1, 1, alpha};
        float handle = progress ? 0 : std::min(r.height, r.width / 4);
        float track = std::max(2.0f, (progress ? 20 : 12) * s);
        float f = slider.normalizedValue();
        // Inset by half a handle at each end, so the handle's centre runs along the bar and never
        // leaves the rectangle. With width 400 and handle 56 the bar spans 28 to 372, and value
        // 0.5 puts the centre at 200, the point SliderFraction maps back to 0.5.
        UiRect bar{r.x + handle / 2, r.y + (r.height - track) / 2, r.width - handle, track};
        Solid(bar, Times({0.78f, 0.78f, 0.8f, 1}, tint));
        Solid({bar.x, bar.y, bar.width * f, bar.height}, Times({0.2f, 0.55f, 0.95f, 1}, tint));
        if (progress) return;
        float hx = bar.x + bar.width * f - handle / 2;
        Frame({hx, r.y + (r.height - handle) / 2, handle, handle}, std::max(1.0f, 3 * s),
              Times({0.3f, 0.3f, 0.35f, 1}, tint), Times({1, 1, 1, 1}, tint));
    }

    void DrawToggle(const Toggle& toggle, const UiRect& r, float s, Color tint) {
        // The box sits at the left padding, centred vertically, and shrinks with a low row. The
        // mark is inset by a quarter on each side, so a 56 pixel box holds a 28 pixel mark.
        float box = std::min(r.height, UiLayout::kToggleBox * s);
        UiRect b{r.x + UiLayout::kControlPadding * s, r.y + (r.height - box) / 2, box, box};
        Frame(b, std::max(1.0f, 3 * s), Times({0.3f, 0.3f, 0.35f, 1}, tint), Times({1, 1, 1, 1}, tint));
        float inset = box * 0.25f;
        if (toggle.isOn)
            Solid({b.x + inset, b.y + inset, box - 2 * inset, box - 2 * inset},
                  Times({0.2f, 0.55f, 0.95f, 1}, tint));
    }

    void DrawInputField(const InputField& field, const UiRect& r, float s, Color tint) {
        bool focused = ui_.focused_.get() == &field;
        Frame(r, std::max(1.0f, (focused ? 4 : 2) * s),
              Times(focused ? Color{0.2f, 0.55f, 0.95f, 1} : Color{0.45f, 0.45f, 0.5f, 1}, tint),
              Times({1, 1, 1, 1}, tint));
        std::string_view shown =
            field.text.empty() ? std::string_view(field.placeholder) : std::string_view(field.text);
        if (!field.text.empty() && (field.contentType == InputField::ContentType::Password ||
                                    field.contentType == InputField::ContentType::Pin)) {
            // The buffer is reused between fields and shown points into it, so it must stay
            // unchanged until the text is laid out.
            ui_.masked_.clear();
            // UTF-8 continuation bytes are skipped, giving one star per code point: a two-byte
            // letter shows one star.
            for (char c : field.text)
                if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ui_.masked_.push_back('*');
            shown = ui_.masked_;
        }
        float pad = UiLayout::kControlPadding * s;
        TextStyle style;
        style.pixelSize = ui_.layout_.PixelSize(UiLayout::kInputFontSize, s);
        style.wrap = false;
        const TextBlock& block = ui_.text_.Layout(&field, shown, style);
        float top = r.y + std::round((r.height - block.height) / 2);
        Color ink = field.text.empty() ? Color{0.55f, 0.55f, 0.58f, 1} : Color{0.1f, 0.1f, 0.12f, 1};
        // A text longer than the box scrolls so that its end (where typing goes) stays in view, and
        // is cut at the box's inner edges.
        UiRect inner{r.x + pad, r.y, std::max(0.0f, r.width - 2 * pad), r.height};
        // Leaves room for the caret and its one pixel gap. With an inner width of 200, text 230
        // wide and scale 1, scroll is 230 + 2 + 1 - 200 = 33; the caret then starts at 198 and
        // ends exactly at the inner edge.
        float scroll = std::max(0.0f, block.width + std::max(1.0f, 2 * s) + 1 - inner.width);
        clip_ = inner;
        Glyphs(block, inner.x - scroll, top, Times(ink, tint));
        // Must be cleared before anything else is drawn, or the quads that follow would be cut to
        // this field.
        clip_ = {};
        // Visible for the first half of each second.
        if (focused && std::fmod(time_, 1.0) < 0.5) {
            // In an empty field the block measures the placeholder, so its width is left out and
            // the caret stands at the start.
            float x = inner.x - scroll + (field.text.empty() ? 0 : block.width) + 1;
            float lineHeight = std::max(block.height, float(style.pixelSize));
            Solid({x, top, std::max(1.0f, 2 * s), lineHeight}, Times({0.1f, 0.1f, 0.12f, 1}, tint));
        }
    }

    void DrawText(const Text& text, const UiNode& n, Color colour) {
        if (text.text.empty() || colour.a <= 0) return;
        // Text placed by the default flow is centred whatever its alignment says. Otherwise the
        // value is clamped to the nine anchors and split into column and row: 5 gives column 2,
        // right, and row 1, middle.
        TextAnchor anchor =
            n.flowed ? TextAnchor::MiddleCenter : TextAnchor(std::clamp(text.alignment, 0, 8));
        int column = int(anchor) % 3, row = int(anchor) / 3;
        TextStyle style;
        style.pixelSize = ui_.layout_.PixelSize(text.fontSize, n.scale);
        style.boxWidth = n.rect.width;
        style.anchor = TextAnchor(column);  // vertical placement below: one layout serves any box height
        const TextBlock& block = ui_.text_.Layout(&text, text.text, style);
        float dy = row == 0   ? 0
                   : row == 1 ? std::round((n.rect.height - block.height) / 2)
                              : n.rect.height - block.height;
        Glyphs(block, n.rect.x, n.rect.y + dy, colour);
    }

    void Glyphs(const TextBlock& block, float x, float y, Color colour) {
        for (const GlyphQuad& q : block.quads) {
            Color c = colour;
            // A glyph with a valid colour index takes that colour in place of the base one, but
            // still multiplies in the base alpha, so coloured words fade with the rest.
            if (q.colour >= 0 && std::size_t(q.colour) < block.colours.size()) {
                const Color& tag = block.colours[std::size_t(q.colour)];
                c = {tag.r, tag.g, tag.b, tag.a * colour.a};
            }
            Quad(atlas_.texture(), {x + q.x0, y + q.y0, q.x1 - q.x0, q.y1 - q.y0}, q.u0, q.v0, q.u1, q.v1, c);
        }
    }

    UiSystem& ui_;
    UiDrawList& out_;
    UiAtlas& atlas_;
    Vec2 white_;
    UiRect clip_;  // none unless an input field's text is being drawn
    double time_;
};

// ---- hit testing ----

namespace {

// Finds the topmost target under a point. The walk goes in drawing order, so each later hit
// overwrites the earlier one. A stack of the controls being visited tells which control a hit on a
// child, such as a button's icon, belongs to.
class HitVisitor : public UiVisitor {
  public:
    explicit HitVisitor(Vec2 p) : p_(p) {}

    bool Enter(const UiNode& n) override {
        // Skips the whole subtree, so touches pass through to whatever lies beneath.
        if (!n.raycasts) return false;
        SceneObject& o = *n.object;
        const UiParts p = UiParts::Of(o);
        Component* control = ControlOf(p);
        // Pushed before the hit is tested, so a control's own rectangle counts as that control.
        if (control && depth_ < stack_.size()) stack_[depth_++] = {control, n.rect, n.interactable, &o};
        bool target = control != nullptr;
        if (p.image && p.image->raycastTarget) target = true;
        if (target && Inside(n.rect, p_)) {
            hit = &o;
            if (depth_ > 0) {
                // The rectangle is the control's, not that of the child that was hit, because a
                // slider's value is measured along its own bar.
                const Frame& f = stack_[depth_ - 1];
                hitControl = f.control;
                hitRect = f.rect;
                hitScale = n.scale;
                hitInteractable = f.interactable;
            } else {
                // An image over a button and outside any control clears the button found earlier,
                // so it blocks the press.
                hitControl = nullptr;
            }
        }
        return true;
    }
    void Leave(const UiNode& n) override {
        // Objects without a control pushed nothing, so the top entry is popped only by the object
        // that made it.
        if (depth_ > 0 && stack_[depth_ - 1].object == n.object) --depth_;
    }

    SceneObject* hit = nullptr;
    Component* hitControl = nullptr;
    UiRect hitRect;
    float hitScale = 1;
    bool hitInteractable = false;

  private:
    struct Frame {
        Component* control = nullptr;
        UiRect rect;
        bool interactable = true;
        SceneObject* object = nullptr;
    };
    Vec2 p_;
    std::array<Frame, 32> stack_{};
    std::size_t depth_ = 0;
};

}  // namespace

// ---- the system ----

UiSystem::UiSystem(Engine& engine) : engine_(engine) {
    hook_ = engine_.AddPhaseHook(Phase::Input, [this](Engine&) { OnInput(); });
    Systems().emplace_back(&engine_, this);
}

// The engine's own lives in its input hook and goes with the engine's hooks: it has no hook to remove.
UiSystem::UiSystem(Engine& engine, OwnedByEngine) : engine_(engine) {
    Systems().emplace_back(&engine_, this);
}

UiSystem::~UiSystem() {
    if (hook_) engine_.RemovePhaseHook(hook_);
    std::erase_if(Systems(), [this](const auto& p) { return p.second == this; });
}

// The input hook's captured pointer owns the new system, so it lives as long as that hook. The
// painter holds a raw pointer and does not extend its life. This is also where the system becomes
// the renderer's UI painter; the constructors don't do that.
UiSystem& UiSystem::Of(Engine& engine) {
    if (UiSystem* ui = Find(engine)) return *ui;
    std::shared_ptr<UiSystem> ui(new UiSystem(engine, OwnedByEngine{}));
    engine.AddPhaseHook(Phase::Input, [ui](Engine&) { ui->OnInput(); });
    Renderer::Of(engine).SetUiPainter([raw = ui.get()](Engine&, int width, int height, UiDrawList& list) {
        raw->Paint(width, height, list);
    });
    return *ui;
}

UiSystem* UiSystem::Find(const Engine& engine) {
    // With several systems for one engine, the one registered first is returned.
    for (auto& [e, ui] : Systems())
        if (e == &engine) return ui;
    return nullptr;
}

void UiSystem::Paint(int width, int height, UiDrawList& out) {
    out.Clear();
    // Kept for ScreenSize, so that input between paints is tested against the size last drawn.
    paintedWidth_ = width;
    paintedHeight_ = height;
    UiPainterVisitor painter(*this, out);
    layout_.Walk(engine_, width, height, painter);
    text_.EndFrame();
    // The counter rises first, so sprites are first released on the 120th paint and not on the
    // first.
    if (++paints_ % 120 == 0) text_.atlas().ReleaseUnusedSprites();
}

namespace {

class LocateVisitor : public UiVisitor {
  public:
    explicit LocateVisitor(const SceneObject& target) : target_(target) {}
    bool Enter(const UiNode& n) override {
        // Returning false only skips children, so the walk still reaches later siblings; this test
        // keeps them from doing any more work.
        if (found) return false;
        if (n.object == &target_) {
            node = n;
            found = true;
            return false;
        }
        return true;
    }
    UiNode node;
    bool found = false;

  private:
    const SceneObject& target_;
};

}  // namespace

// Lays out the UI afresh for each call. When the object is not drawn, it returns false and leaves
// node as it was.
bool UiSystem::Locate(const SceneObject& object, UiNode& node) {
    int w = 0, h = 0;
    ScreenSize(w, h);
    LocateVisitor v(object);
    layout_.Walk(engine_, w, h, v);
    if (v.found) node = v.node;
    return v.found;
}

// Before the first paint there is no painted size, so the engine's screen size stands in.
void UiSystem::ScreenSize(int& width, int& height) const {
    width = paintedWidth_ > 0 ? paintedWidth_ : engine_.screen().width;
    height = paintedHeight_ > 0 ? paintedHeight_ : engine_.screen().height;
}

UiSystem::Hit UiSystem::HitAt(Vec2 point) {
    int w = 0, h = 0;
    ScreenSize(w, h);
    HitVisitor v(point);
    layout_.Walk(engine_, w, h, v);
    Hit hit;
    hit.target = v.hit;
    hit.control = v.hitControl;
    hit.controlRect = v.hitRect;
    hit.scale = v.hitScale;
    // The control must exist, no canvas group above may forbid it, and the control itself must
    // accept input. The null test comes first because the last one dereferences the pointer.
    hit.interactable = v.hitControl && v.hitInteractable && Interactable(*v.hitControl);
    return hit;
}

bool UiSystem::HitTest(Vec2 point) {
    return HitAt(point).target != nullptr;
}

// Tells whether a finger's press began on the UI, wherever it is now. It stays true for the rest
// of the frame in which the finger lifts, so game code running after input still sees that touch
// as the UI's.
bool UiSystem::TouchOverUi(int fingerId) const {
    for (std::size_t i = 0; i < fingersOverUiCount_; ++i)
        if (fingersOverUi_[i] == fingerId) return true;
    return false;
}

void UiSystem::Press(int finger, Vec2 point) {
    Hit hit = HitAt(point);
    // Any target counts here, even a plain image or a disabled control, so a press on them is
    // still held as over the UI.
    if (hit.target && !TouchOverUi(finger) && fingersOverUiCount_ < fingersOverUi_.size())
        fingersOverUi_[fingersOverUiCount_++] = finger;
    if (!hit.control || !hit.interactable) {
        // A tap beside the focused field ends its editing.
        if (focused_ && hit.control != focused_.get()) focused_.Reset();
        return;
    }
    pressed_.Reset(dynamic_cast<Selectable*>(hit.control));
    pressedFinger_ = finger;
    // Rectangle and scale are fixed at the press, so a drag keeps its mapping even if the layout
    // moves meanwhile.
    pressedRect_ = hit.controlRect;
    pressedScale_ = hit.scale;
    PointerEvent e{finger, point};
    hit.control->OnPointerDown(e);
    if (focused_ && hit.control != focused_.get()) focused_.Reset();
    // The value jumps to the pressed point at once, without waiting for a drag.
    if (auto* slider = dynamic_cast<Slider*>(hit.control))
        slider->SetNormalizedValue(SliderFraction(pressedRect_, point.x, pressedScale_));
}

void UiSystem::Drag(int finger, Vec2 point) {
    if (finger != pressedFinger_) return;
    // Checked on every move, so a slider that is disabled or gone during the drag stops following
    // the finger.
    if (auto* slider = dynamic_cast<Slider*>(pressed_.get()); slider && Interactable(*slider))
        slider->SetNormalizedValue(SliderFraction(pressedRect_, point.x, pressedScale_));
}

void UiSystem::Release(int finger, Vec2 point, bool cancelled) {
    // Only noted here; OnInput removes the finger at the start of its next run, which keeps
    // TouchOverUi true until then.
    if (TouchOverUi(finger) && fingersEndedCount_ < fingersEnded_.size())
        fingersEnded_[fingersEndedCount_++] = finger;
    Selectable* control = pressed_.get();
    if (!control || finger != pressedFinger_) return;
    // Cleared before the callbacks, so they already find no control pressed. The control hears of
    // the pointer going up even when the touch was cancelled or ends elsewhere; only the click
    // depends on that.
    pressed_.Reset();
    PointerEvent e{finger, point};
    control->OnPointerUp(e);
    if (cancelled || !Interactable(*control)) return;
    // A click needs the release on the control that was pressed (the topmost one there now).
    if (HitAt(point).control != control) return;
    // A field gains focus on a completed tap and not on the press, so sliding off it before
    // letting go leaves it unfocused.
    if (auto* field = dynamic_cast<InputField*>(control)) {
        focused_.Reset(field);
        return;
    }
    // A slider took its value during press and drag, so it gets no click.
    if (dynamic_cast<Slider*>(control)) return;
    control->OnPointerClick(e);
}

// Edits the focused field with this frame's keys: backspace first, then the typed characters, then
// Return.
void UiSystem::Type() {
    InputField* field = focused_.get();
    if (!field) return;
    if (!Interactable(*field)) {
        focused_.Reset();
        return;
    }
    Input& in = engine_.input();
    const std::string& typed = in.inputString();
    bool backspace = in.GetKeyDown(Key::Backspace);
    if (!typed.empty() || backspace) {
        std::string next = field->text;
        if (backspace && !next.empty()) {
            // Steps back over continuation bytes to the lead byte, so a whole UTF-8 character
            // goes. For the bytes C3 A9 the cut moves from A9 to C3 and both are erased.
            std::size_t cut = next.size() - 1;
            while (cut > 0 && (static_cast<unsigned char>(next[cut]) & 0xC0) == 0x80) --cut;
            next.erase(cut);
        }
        // Line breaks and backspace characters are left out of the text; the key tests handle
        // Backspace and Return.
        for (char c : typed)
            if (c != '\r' && c != '\n' && c != '\b') next.push_back(c);
        field->SetText(std::move(next));
    }
    if (in.GetKeyDown(Key::Return)) {
        // Focus is given up before Submit, so whatever it sets off finds the field no longer being
        // edited.
        focused_.Reset();
        field->Submit();
    }
}

void UiSystem::OnInput() {
    // Fingers that ended last frame let go of the UI now.
    for (std::size_t e = 0; e < fingersEndedCount_; ++e)
        for (std::size_t i = 0; i < fingersOverUiCount_; ++i)
            if (fingersOverUi_[i] == fingersEnded_[e]) {
                // The last entry fills the gap, so order is not kept. The count has changed, so
                // the inner loop must stop here.
                fingersOverUi_[i] = fingersOverUi_[--fingersOverUiCount_];
                break;
            }
    fingersEndedCount_ = 0;
    Input& in = engine_.input();
    for (const Touch& t : in.touches()) {
        switch (t.phase) {
            case TouchPhase::Began:
                Press(t.fingerId, t.position);
                break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                Drag(t.fingerId, t.position);
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                Release(t.fingerId, t.position, t.phase == TouchPhase::Canceled);
                break;
        }
    }
    // The mouse, where no touches come: it is the finger numbered -1.
    if (in.touchCount() == 0) {
        constexpr int kMouse = -1;
        if (in.GetMouseButtonDown()) {
            mouseDown_ = true;
            Press(kMouse, in.mousePosition());
        } else if (mouseDown_ && in.GetMouseButton()) {
            // Press and release are paired through mouseDown_, so a button already held when the
            // mouse takes over causes no drag or release.
            Drag(kMouse, in.mousePosition());
        } else if (mouseDown_ && !in.GetMouseButton()) {
            mouseDown_ = false;
            Release(kMouse, in.mousePosition(), false);
        }
    }
    // Runs after the pointers, so a field focused by this frame's tap already receives this
    // frame's typing, and one that lost focus does not.
    Type();
}

}  // namespace engine
