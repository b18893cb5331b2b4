#pragma once
// Plain state carried by content objects; their own behaviours read and write it.
#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

class PropertyHolder : public engine::Component {
  public:
    static void Describe(engine::Schema<PropertyHolder>& s) {
        s.field("state", &PropertyHolder::state).field("valForAB", &PropertyHolder::valForAB);
        s.field("valForA", &PropertyHolder::valForA).field("valForC", &PropertyHolder::valForC);
        s.field("controllable", &PropertyHolder::controllable);
    }

    int state = 0;
    int valForAB = 0;
    int valForA = 0;
    int valForC = 0;
    bool controllable = false;
};
