#pragma once
// The traffic light: the manager lights the colour of its state each frame, and the moving object's
// trigger sets that state from the coloured zone it is in (trigger colliders tagged
// "trafficlightred", "trafficlightyellow" and "trafficlightgreen").
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/Schema.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"

class TrafficLightStateManager : public engine::Component {
  public:
    enum State { Idle = 0, ColorRed = 1, ColorYellow = 2, ColorGreen = 3 };

    // Each light's bulb (a renderer on the light's object) is drawn with that light's material.
    void Awake() override;
    void Update() override;
    static void Describe(engine::Schema<TrafficLightStateManager>& s);

    State trafficLightState = Idle;
    std::shared_ptr<engine::Material> redLightMaterial, yellowLightMaterial, greenLightMaterial;
    engine::Ref<engine::Light> redLight, yellowLight, greenLight;
};

class TrafficLightStateTrigger : public engine::Component {
  public:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    static void Describe(engine::Schema<TrafficLightStateTrigger>& s);

    engine::Ref<TrafficLightStateManager> stateM;
    std::vector<engine::Ref<engine::Collider>> card;
    engine::Ref<engine::AudioSource> audioS;
    std::shared_ptr<engine::AudioClip> clip1, clip2;
};
