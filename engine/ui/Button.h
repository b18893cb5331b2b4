#pragma once
#include "engine/reflect/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Text;

class Button : public Selectable {
  public:
    // Invokes onClick when the button is Interactable; returns whether it did.
    bool Click();
    // What a finger's tap does: selects the button (UISelection), then clicks it.
    bool Tap();
    // The first Text on the button or below it, inactive ones included.
    Text* Label() const;

    void OnPointerClick(const PointerEvent& e) override;
    static void Describe(Schema<Button>& s);

    Event onClick;
};

}  // namespace engine
