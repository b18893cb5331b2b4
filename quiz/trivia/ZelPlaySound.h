#pragma once
// A one-shot sound, played on the audio source of the object tagged `soundSourceTag` (when first
// active, with `playOnStart`, and from buttons).
#include <string>

#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"
#include "quiz/trivia/Types.h"

namespace Zelvora {

class ZelPlaySound : public engine::Component {
  public:
    void PlaySound();

    void Start() override {
        if (playOnStart) PlaySound();
    }
    static void Describe(engine::Schema<ZelPlaySound>& s) {
        s.field("sound", &ZelPlaySound::sound)
            .field("soundSourceTag", &ZelPlaySound::soundSourceTag)
            .field("playOnStart", &ZelPlaySound::playOnStart);
        s.op("PlaySound", &ZelPlaySound::PlaySound);
    }

    Clip sound;
    std::string soundSourceTag = "Sound";
    bool playOnStart = true;
};

}  // namespace Zelvora
