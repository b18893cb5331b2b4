#pragma once
// The UI model: texts, images, buttons, sliders, toggles, input fields, groups and layouts, the view
// framework and the scene loader. It holds state and events only; the terminal front end and a
// renderer draw it.
namespace engine {

// Adds every UI component type to the registry under its plain name ("Button", "View", ...).
void RegisterUiComponents();

}  // namespace engine
