/*
 * Sets the engine's shared multi-touch flag; nothing here clears it afterwards.
 */
#include "app/ResetEventSystem.h"

#include "engine/core/Engine.h"

void ResetEventSystem::Start() {
    engine().input().multiTouchEnabled = true;
}
