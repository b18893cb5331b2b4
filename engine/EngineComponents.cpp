/*
 * Makes the UI, audio, animation, gesture, rendering and physics components known to the registry
 * by calling the registration function of each module in turn.
 */
#include "engine/anim/Anim.h"
#include "engine/audio/Audio.h"
#include "engine/input/Gestures.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/Registry.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Ui.h"

namespace engine {

void RegisterEngineComponents() {
    RegisterUiComponents();
    RegisterAudioComponents();
    RegisterAnimComponents();
    RegisterGestureComponents();
    RegisterRenderComponents();
    RegisterPhysicsComponents();
}

}  // namespace engine
