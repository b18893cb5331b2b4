#pragma once
// Cycles the colour of a text or a UI graphic through a list, blending from one colour to the next.
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/reflect/Schema.h"

namespace Zelvora {

class ZelAnimateColors : public engine::Component {
  public:
    void Pause(bool pauseState) { isPaused = pauseState; }

    void Start() override { SetColor(); }
    void Update() override;
    static void Describe(engine::Schema<ZelAnimateColors>& s);

    std::vector<engine::Color> colorList;
    int colorIndex = 0;
    float changeTime = 1;
    float changeTimeCount = 0;
    float changeSpeed = 1;
    bool isPaused = false;
    bool isLooping = true;
    bool randomColor = false;

  private:
    void SetColor();
    void Apply(const std::function<engine::Color(const engine::Color&)>& change);
};

}  // namespace Zelvora
