#pragma once
namespace engine {

// Adds "Model" and "MeshRenderer" to the registry.
void RegisterModelComponents();

}  // namespace engine
