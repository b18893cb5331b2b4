#pragma once
// Adds the learning scenes' components to the registry.
void RegisterSceneComponents();
