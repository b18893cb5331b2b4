#pragma once
// Toggles and the groups that keep at most one of their toggles on. A group with allowSwitchOff false
// also keeps one on once any is: the last toggle on cannot be switched off.
#include <vector>

#include "engine/core/Ref.h"
#include "engine/reflect/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class ToggleGroup;

class Toggle : public Selectable {
  public:
    // Notifies only on change; turning on switches the group's other toggles off.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    // The user's tap: flips when Interactable; returns whether it did.
    bool Flip();
    void SetGroup(ToggleGroup* g);

    void OnEnable() override;
    void OnDisable() override;
    void OnPointerClick(const PointerEvent& e) override;
    static void Describe(Schema<Toggle>& s);

    bool isOn = false;
    BasicEvent<bool> onValueChanged;
    Ref<ToggleGroup> group;

  private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    Ref<ToggleGroup> registeredIn_;
};

class ToggleGroup : public Component {
  public:
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;  // the toggles that are on
    std::vector<Toggle*> Toggles() const;        // every registered (active) toggle
    void SetAllTogglesOff();                     // even when allowSwitchOff is false

    void Start() override;
    static void Describe(Schema<ToggleGroup>& s);

    bool allowSwitchOff = false;

  private:
    friend class Toggle;
    void Register(Toggle& t);
    void Unregister(Toggle& t);
    void NotifyToggleOn(Toggle& on, bool notify);
    std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine
