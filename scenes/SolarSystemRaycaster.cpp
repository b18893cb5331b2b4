/*
 * Finds the camera once in Awake, then casts a ray from it on each physics step and shows the
 * result as text and sound. The flag hitOnce links the steps: playing a sound sets it, and a step
 * that hits nothing clears it.
 */
#include "scenes/SolarSystemRaycaster.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"

void SolarSystemRaycaster::Describe(engine::Schema<SolarSystemRaycaster>& s) {
    s.field("textHit", &SolarSystemRaycaster::textHit).field("hitOnce", &SolarSystemRaycaster::hitOnce);
}

void SolarSystemRaycaster::Awake() {
    engine::SceneObject* holder = engine().Find("ARCamera");
    arcam.Reset(holder ? holder->GetComponent<engine::Camera>() : nullptr);
    if (!arcam)
        engine::Log::Warningf(
            "<color=yellow>SolarSystemRaycaster on {}: no camera on an object named ARCamera; "
            "nothing is named</color>",
            object().Path());
}

void SolarSystemRaycaster::FixedUpdate() {
    engine::Camera* camera = arcam.get();
    if (!camera) return;
    const engine::UiRect view = camera->pixelRect();
    // The view's own offset is added, so a view at x 100 that is 800 wide is aimed through x 500.
    const engine::Ray ray =
        camera->ScreenPointToRay({view.x + view.width * 0.5f, view.y + view.height * 0.5f});
    engine::RaycastHit hit;
    engine::Text* text = textHit.get();
    if (engine::Physics::Raycast(engine(), ray, hit)) {
        engine::SceneObject* planet = hit.object();
        if (text) text->SetText(planet->name());
        audioSource.Reset(planet->GetComponent<engine::AudioSource>());
        engine::AudioSource* sound = audioSource.get();
        // While the sound is still playing hitOnce stays as it is, so a later step over the same
        // planet can start it again.
        if (sound && !sound->isPlaying() && !hitOnce) {
            sound->PlayOneShot(sound->clip);
            hitOnce = true;
        }
    } else {
        if (text) text->SetText("");
        hitOnce = false;
    }
}
