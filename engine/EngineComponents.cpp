#include "engine/reflect/Registry.h"

#if __has_include("engine/anim/Anim.h")
#include "engine/anim/Anim.h"
#define QUORREL_HAS_ANIM 1
#endif
#if __has_include("engine/audio/Audio.h")
#include "engine/audio/Audio.h"
#define QUORREL_HAS_AUDIO 1
#endif
#if __has_include("engine/ui/Ui.h")
#include "engine/ui/Ui.h"
#define QUORREL_HAS_UI 1
#endif

namespace engine {

void RegisterEngineComponents() {
#ifdef QUORREL_HAS_UI
    RegisterUiComponents();
#endif
#ifdef QUORREL_HAS_AUDIO
    RegisterAudioComponents();
#endif
#ifdef QUORREL_HAS_ANIM
    RegisterAnimComponents();
#endif
}

}  // namespace engine
