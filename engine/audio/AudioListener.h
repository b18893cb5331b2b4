#pragma once
// The ears of the scene. Its volume and pause are class-wide: they apply to every source.
#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

namespace engine {

class AudioListener : public Component {
  public:
    static void Describe(Schema<AudioListener>& s);

    // Linear gain on everything (1 = unchanged).
    static inline float volume = 1.0f;
    // While true no source advances (sources keep their place and resume when it is cleared).
    static inline bool pause = false;
};

}  // namespace engine
