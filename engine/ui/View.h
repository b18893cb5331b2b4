#pragma once
// Views: screens and panels found by category and name, shown and hidden by activating their object.
// A view is visible while its object is active in the hierarchy and no hide is under way. Showing
// leaves the parents alone. With a hide duration the object stays active (for the animation) and is
// deactivated when it ends; the view reads as hidden from the moment Hide is called.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/reflect/Event.h"
#include "engine/reflect/Schema.h"

namespace engine {

class View : public Component {
  public:
    void Show();
    void Hide();
    void Toggle();
    bool isVisible() const;
    bool isAnimating() const { return animating_ != 0; }
    // viewName, or the object's name when that is empty.
    const std::string& ViewName() const;

    // Lookups include inactive (hidden) views. The *View operations log a warning and return false
    // when no view matches.
    static View* Find(const Engine& engine, std::string_view category, std::string_view name);
    static bool ShowView(const Engine& engine, std::string_view category, std::string_view name);
    static bool HideView(const Engine& engine, std::string_view category, std::string_view name);
    static std::vector<View*> VisibleViews(const Engine& engine);

    void Start() override;
    void OnDisable() override;
    static void Describe(Schema<View>& s);

    std::string category = "General";
    std::string viewName;
    bool startHidden = false;
    float showDuration = 0;  // seconds of game time; 0 = instant
    float hideDuration = 0;
    Event onShow;
    Event onHide;

  private:
    Routine FinishShow(float seconds);
    Routine FinishHide(float seconds);
    void StopAnimation();

    bool hiding_ = false;
    bool toldBeforeStart_ = false;  // an explicit Show/Hide wins over startHidden
    RoutineId animating_ = 0;
};

}  // namespace engine
