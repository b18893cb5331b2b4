#pragma once
// Names the planet in the middle of the view: each physics step a ray goes from the AR camera through
// the centre of its view, and the nearest planet it meets is named in `textHit`. A planet's own sound
// plays once each time the view comes to it from empty space (passing straight from one planet to the
// next plays nothing); with nothing in the middle the text is empty.
#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

namespace engine {
class AudioSource;
class Camera;
class Text;
}  // namespace engine

class SolarSystemRaycaster : public engine::Component {
  public:
    void Awake() override;
    void FixedUpdate() override;
    static void Describe(engine::Schema<SolarSystemRaycaster>& s);

    engine::Ref<engine::Text> textHit;
    engine::Ref<engine::Camera> arcam;
    engine::Ref<engine::AudioSource> audioSource;  // the last planet's
    bool hitOnce = false;
};
