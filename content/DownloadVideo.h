#pragma once
// A video kept directly in the persistent data folder: played from there when it is present, otherwise
// fetched with a plain request, written whole, and played. It also plays the downloaded "Song.mp3".
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"
#include "platform/content/VideoPlayer.h"

class DownloadVideo : public engine::Component {
  public:
    bool HasLocalContent() const;

    void Start() override;
    static void Describe(engine::Schema<DownloadVideo>& s);

    engine::Ref<platform::VideoPlayer> videoToPlay;
    engine::Ref<engine::AudioSource> audioSource;
    std::string fileName = "tongueVideo.mp4";

  private:
    engine::Routine FetchVideo();
    engine::Routine PlaySong();
    void PlayLocal();
    std::string LocalPath() const;
};
