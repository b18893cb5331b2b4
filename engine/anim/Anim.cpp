/*
 * Puts four animation component types into the shared registry, each under the name of its class,
 * PathFollower and PlayableDirector included.
 */
#include "engine/anim/Anim.h"

#include "engine/anim/PathFollower.h"
#include "engine/anim/PlayableDirector.h"
#include "engine/reflect/Registry.h"

namespace engine {

void RegisterAnimComponents() {
    auto& r = Registry::Instance();
    r.Add<Animator>("Animator");
    r.Add<Animation>("Animation");
    r.Add<PathFollower>("PathFollower");
    r.Add<PlayableDirector>("PlayableDirector");
}

}  // namespace engine
