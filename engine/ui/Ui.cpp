/*
 * Enters the UI component types in the shared registry, each under a string equal to its class
 * name. The headers are included because Add is instantiated with the component types themselves.
 */
#include "engine/ui/Ui.h"

#include "engine/reflect/Registry.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SceneLoader.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/View.h"

namespace engine {

// A new UI component needs its own line here. The string is separate from the C++ name, so
// renaming a class leaves its registered name unchanged.
void RegisterUiComponents() {
    auto& r = Registry::Instance();
    r.Add<Text>("Text");
    r.Add<Image>("Image");
    r.Add<Button>("Button");
    r.Add<Slider>("Slider");
    r.Add<Toggle>("Toggle");
    r.Add<ToggleGroup>("ToggleGroup");
    r.Add<InputField>("InputField");
    r.Add<CanvasGroup>("CanvasGroup");
    r.Add<Canvas>("Canvas");
    r.Add<CanvasScaler>("CanvasScaler");
    r.Add<RectTransform>("RectTransform");
    r.Add<HorizontalLayoutGroup>("HorizontalLayoutGroup");
    r.Add<VerticalLayoutGroup>("VerticalLayoutGroup");
    r.Add<GridLayoutGroup>("GridLayoutGroup");
    r.Add<View>("View");
    r.Add<SceneLoader>("SceneLoader");
}

}  // namespace engine
