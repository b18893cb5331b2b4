#pragma once
// Background music that survives scene changes. When a new scene brings its own music object (tagged
// `musicTag`), the one already playing is kept if both play the same clip (the new one goes), and
// otherwise fades out over a second while the new one fades in.
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"

namespace Zelvora {

class ZelGlobalMusic : public engine::Component {
  public:
    void Awake() override;
    void Update() override;
    static void Describe(engine::Schema<ZelGlobalMusic>& s);

    std::string musicTag = "Music";
    float instanceTime = 0;  // seconds since this object was made
    bool destroyThis = false;
    std::vector<engine::Ref<engine::SceneObject>> musicObjects;
    engine::Ref<engine::AudioSource> firstMusicObject;   // the music already playing
    engine::Ref<engine::AudioSource> secondMusicObject;  // the music the new scene brought

  private:
    engine::Routine CrossFade();
};

}  // namespace Zelvora
