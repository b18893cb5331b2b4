#pragma once
// Switches off the engine's analytics when the app loads, before the first scene. The component itself
// does nothing in a scene; the work is the class-wide load step, which the start-up calls once.
#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

class GooglePlayDataCollectionFix : public engine::Component {
  public:
    // Applies the settings the first time it is called in a process; returns whether it did.
    static bool OnAppLoad();

    static void Describe(engine::Schema<GooglePlayDataCollectionFix>&) {}
};
