/*
 * Waking copies look up the objects tagged musicTag and pair one that has already run with one
 * that has not. Update's running instanceTime tells them apart, and the comparison of clips
 * decides between dropping the newcomer and cross-fading.
 */
#include "quiz/trivia/ZelGlobalMusic.h"

#include "engine/core/Engine.h"

namespace Zelvora {

void ZelGlobalMusic::Describe(engine::Schema<ZelGlobalMusic>& s) {
    s.field("musicTag", &ZelGlobalMusic::musicTag).field("instanceTime", &ZelGlobalMusic::instanceTime);
    s.field("destroyThis", &ZelGlobalMusic::destroyThis);
}

void ZelGlobalMusic::Awake() {
    engine::Engine& e = engine();
    if (!object().parent()) e.DontDestroyOnLoad(&object());
    musicObjects.clear();
    for (engine::SceneObject* o : e.FindObjectsWithTag(musicTag)) musicObjects.emplace_back(o);
    if (musicObjects.size() < 2) return;
    for (auto& ref : musicObjects) {
        engine::SceneObject* o = ref.get();
        auto* music = o ? o->GetComponent<ZelGlobalMusic>() : nullptr;
        auto* source = o ? o->GetComponent<engine::AudioSource>() : nullptr;
        if (!music || !source) continue;
        // Update has not yet run on a newly made object, so its instanceTime is still 0, while
        // music from an earlier scene has counted past it.
        if (music->instanceTime > 0)
            firstMusicObject = source;
        else
            secondMusicObject = source;
        if (!firstMusicObject || !secondMusicObject) continue;
        if (firstMusicObject->clip == secondMusicObject->clip) {
            e.Destroy(&secondMusicObject->object());
            secondMusicObject.Reset();
        } else {
            StartRoutine(CrossFade());
        }
        break;
    }
}

void ZelGlobalMusic::Update() {
    instanceTime += engine().time().deltaTime;
}

// With frames of 0.25 s the old music plays at 1, 0.75, 0.5, 0.25 and the new at 0, 0.25, 0.5,
// 0.75; the last step to full volume comes after the loop.
engine::Routine ZelGlobalMusic::CrossFade() {
    float t = 1;
    while (t > 0) {
        // Tested again after each frame's wait, as either object may have gone meanwhile.
        if (!firstMusicObject || !secondMusicObject) co_return;
        firstMusicObject->volume = t;
        secondMusicObject->volume = 1 - t;
        co_await engine::NextFrame{};
        t -= engine().time().deltaTime;
    }
    if (firstMusicObject) engine().Destroy(&firstMusicObject->object());
    if (secondMusicObject) secondMusicObject->volume = 1;
}

}  // namespace Zelvora
