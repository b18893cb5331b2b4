/*
 * Lights one of three lamps from a shared state. The trigger component writes trafficLightState on
 * the manager as physics callbacks arrive, and the manager reads it each frame to set every lamp's
 * material and light. Awake has to run before that, because it fills in empty materials and hands
 * them to the renderers.
 */
#include "scenes/TrafficLight.h"

#include "engine/core/SceneObject.h"
#include "engine/render/MeshRenderer.h"

void TrafficLightStateManager::Describe(engine::Schema<TrafficLightStateManager>& s) {
    s.field("trafficLightState", &TrafficLightStateManager::trafficLightState)
        .field("redLightMaterial", &TrafficLightStateManager::redLightMaterial)
        .field("yellowLightMaterial", &TrafficLightStateManager::yellowLightMaterial)
        .field("greenLightMaterial", &TrafficLightStateManager::greenLightMaterial)
        .field("redLight", &TrafficLightStateManager::redLight)
        .field("yellowLight", &TrafficLightStateManager::yellowLight)
        .field("greenLight", &TrafficLightStateManager::greenLight);
}

void TrafficLightStateManager::Awake() {
    // Holds pointers to the material fields themselves, so a material made in the loop is stored
    // in the component and Update later switches the same one that the bulb is drawn with.
    const std::pair<std::shared_ptr<engine::Material>*, engine::Light*> bulbs[] = {
        {&redLightMaterial, redLight.get()},
        {&yellowLightMaterial, yellowLight.get()},
        {&greenLightMaterial, greenLight.get()}};
    for (auto [material, light] : bulbs) {
        if (!*material) *material = std::make_shared<engine::Material>();
        if (!light) continue;
        // Replaces the renderer's whole material list with this single one.
        if (auto* r = light->object().GetComponent<engine::MeshRenderer>()) r->materials = {*material};
    }
}

void TrafficLightStateManager::Update() {
    const std::tuple<State, engine::Material*, engine::Light*> colours[] = {
        {ColorRed, redLightMaterial.get(), redLight.get()},
        {ColorYellow, yellowLightMaterial.get(), yellowLight.get()},
        {ColorGreen, greenLightMaterial.get(), greenLight.get()}};
    for (auto [state, material, light] : colours) {
        // Idle matches no row, so all three lamps go dark; any other state lights exactly one.
        const bool on = trafficLightState == state;
        if (material) {
            if (on)
                material->EnableKeyword("_EMISSION");
            else
                material->DisableKeyword("_EMISSION");
        }
        if (light) light->SetEnabled(on);
    }
}

void TrafficLightStateTrigger::Describe(engine::Schema<TrafficLightStateTrigger>& s) {
    s.field("stateM", &TrafficLightStateTrigger::stateM)
        .field("card", &TrafficLightStateTrigger::card)
        .field("audioS", &TrafficLightStateTrigger::audioS)
        .field("clip1", &TrafficLightStateTrigger::clip1)
        .field("clip2", &TrafficLightStateTrigger::clip2);
}

void TrafficLightStateTrigger::OnTriggerEnter(engine::Collider& other) {
    engine::AudioSource* audio = audioS.get();
    if (!audio) return;
    const engine::SceneObject& zone = other.object();
    // Red and yellow share clip2 and differ only in the second argument; green has clip1. The
    // state is not set here, so a missing audio source silences the zones without stopping the
    // lamps.
    if (zone.CompareTag("trafficlightred"))
        audio->PlayOneShot(clip2, 1.8f);
    else if (zone.CompareTag("trafficlightyellow"))
        audio->PlayOneShot(clip2, 1.6f);
    else if (zone.CompareTag("trafficlightgreen"))
        audio->PlayOneShot(clip1, 1.7f);
}

// Setting the state on each stay, and not once on entry, lets it recover where zones overlap:
// passing from red into yellow, the exit from red writes Idle, and the next stay in yellow writes
// ColorYellow again.
void TrafficLightStateTrigger::OnTriggerStay(engine::Collider& other) {
    TrafficLightStateManager* manager = stateM.get();
    if (!manager) return;
    const engine::SceneObject& zone = other.object();
    if (zone.CompareTag("trafficlightred"))
        manager->trafficLightState = TrafficLightStateManager::ColorRed;
    else if (zone.CompareTag("trafficlightyellow"))
        manager->trafficLightState = TrafficLightStateManager::ColorYellow;
    else if (zone.CompareTag("trafficlightgreen"))
        manager->trafficLightState = TrafficLightStateManager::ColorGreen;
}

void TrafficLightStateTrigger::OnTriggerExit(engine::Collider& other) {
    TrafficLightStateManager* manager = stateM.get();
    if (!manager) return;
    const engine::SceneObject& zone = other.object();
    // Leaving a collider with another tag must not darken the lamps, so just the three zone tags
    // count.
    if (zone.CompareTag("trafficlightred") || zone.CompareTag("trafficlightyellow") ||
        zone.CompareTag("trafficlightgreen"))
        manager->trafficLightState = TrafficLightStateManager::Idle;
}
