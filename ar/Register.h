#pragma once
// Registers the AR components (and the tracking SDK's) with the engine's registry.
void RegisterArComponents();
