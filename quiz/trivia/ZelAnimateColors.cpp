/*
 * Tints the Text and Image on its own object. Start sets a colour outright; after that each Update
 * moves a timer through the list and blends the current colour towards the selected entry. The
 * blend starts from whatever colour the component has now, so changes made elsewhere are drawn
 * back to the list.
 */
#include "quiz/trivia/ZelAnimateColors.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "quiz/trivia/QuizRandom.h"

namespace Zelvora {

void ZelAnimateColors::Describe(engine::Schema<ZelAnimateColors>& s) {
    s.field("colorList", &ZelAnimateColors::colorList).field("colorIndex", &ZelAnimateColors::colorIndex);
    s.field("changeTime", &ZelAnimateColors::changeTime)
        .field("changeTimeCount", &ZelAnimateColors::changeTimeCount);
    s.field("changeSpeed", &ZelAnimateColors::changeSpeed).field("isPaused", &ZelAnimateColors::isPaused);
    s.field("isLooping", &ZelAnimateColors::isLooping).field("randomColor", &ZelAnimateColors::randomColor);
    s.op("Pause", &ZelAnimateColors::Pause);
}

void ZelAnimateColors::Apply(const std::function<engine::Color(const engine::Color&)>& change) {
    // Text and Image are changed separately, each from its own colour; an object may have either,
    // both or neither.
    if (auto* text = object().GetComponent<engine::Text>()) text->color = change(text->color);
    if (auto* image = object().GetComponent<engine::Image>()) image->color = change(image->color);
}

void ZelAnimateColors::SetColor() {
    if (colorList.empty()) return;
    // Without randomColor this is the first entry, whatever colorIndex says. The upper bound is
    // exclusive, so the last entry can be drawn and the index stays in range.
    const int index = randomColor ? QuizRandom::Range(0, int(colorList.size())) : 0;
    const engine::Color colour = colorList[std::size_t(index)];
    Apply([&](const engine::Color&) { return colour; });
}

void ZelAnimateColors::Update() {
    if (colorList.empty()) return;
    // Pausing does not freeze the blend: the colour is set through SetColor, and the timer and
    // colorIndex stand still.
    if (isPaused) {
        SetColor();
        return;
    }
    const float dt = engine().time().deltaTime;
    const int last = int(colorList.size()) - 1;
    // A changeTime of zero or less turns the timer off and holds the target at colorIndex. Without
    // looping, the index stops at the last entry.
    if (changeTime > 0) {
        changeTimeCount -= dt;
        if (changeTimeCount <= 0) {
            changeTimeCount = changeTime;
            if (colorIndex < last)
                ++colorIndex;
            else if (isLooping)
                colorIndex = 0;
        }
    }
    // colorIndex is public and loaded from data, and the list may have shrunk, so it is brought
    // into range before indexing.
    colorIndex = std::clamp(colorIndex, 0, last);
    const engine::Color to = colorList[std::size_t(colorIndex)];
    // The share of the remaining distance covered this frame: 0.02 s at speed 2 gives 0.04, so the
    // change slows as it nears the target. The clamp keeps a long frame from overshooting.
    const float t = engine::Clamp01(dt * changeSpeed);
    Apply([&](const engine::Color& from) {
        return engine::Color{engine::Lerp(from.r, to.r, t), engine::Lerp(from.g, to.g, t),
                             engine::Lerp(from.b, to.b, t), engine::Lerp(from.a, to.a, t)};
    });
}

}  // namespace Zelvora
