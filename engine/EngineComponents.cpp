#include "engine/anim/Anim.h"
#include "engine/audio/Audio.h"
#include "engine/input/Gestures.h"
#include "engine/reflect/Registry.h"
#include "engine/render/ModelComponents.h"
#include "engine/ui/Ui.h"

namespace engine {

void RegisterEngineComponents() {
    RegisterUiComponents();
    RegisterAudioComponents();
    RegisterAnimComponents();
    RegisterGestureComponents();
    RegisterModelComponents();
}

}  // namespace engine
