#pragma once
// Card content hears its card: placed under a card, it raises onFound when the card is found and
// onLost when it is lost, through the card's tracking-event handler found among its parents. Content is
// often placed while its card is already in view, so onFound is raised once at start in that case.
#include "engine/core/Component.h"
#include "engine/reflect/Event.h"
#include "engine/reflect/Schema.h"

class TrackedCardEvents : public engine::Component {
  public:
    void Start() override;
    static void Describe(engine::Schema<TrackedCardEvents>& s);

    engine::Event onFound;
    engine::Event onLost;
};
