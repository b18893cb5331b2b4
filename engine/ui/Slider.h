#pragma once
#include "engine/reflect/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Slider : public Selectable {
  public:
    // Clamps to [minValue, maxValue] (rounded when wholeNumbers); notifies only when the value changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    // 0..1 across the range; 0 when the range is empty.
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    // A value read from a file is brought into range here, without notifying.
    void Awake() override;
    static void Describe(Schema<Slider>& s);

    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    bool wholeNumbers = false;
    BasicEvent<float> onValueChanged;

  private:
    float Constrain(float v) const;
};

}  // namespace engine
