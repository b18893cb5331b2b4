#pragma once
// Video clips of the content packs played by address: a clip is loaded only for as long as it plays and
// released afterwards. AddressableVideo plays one of a list; AddressedClipPlayer plays its one clip.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"
#include "platform/content/ContentSystem.h"
#include "platform/content/VideoPlayer.h"

class AddressableVideo : public engine::Component {
  public:
    void PlayVideo(int index);
    // Releases every address of the list that holds a loaded clip; the player is left as it is.
    void StopVideo();

    static void Describe(engine::Schema<AddressableVideo>& s) {
        s.field("videoClipRefs", &AddressableVideo::videoClipRefs)
            .field("videoPlayer", &AddressableVideo::videoPlayer);
        s.op("PlayVideo", &AddressableVideo::PlayVideo).op("StopVideo", &AddressableVideo::StopVideo);
    }

    void OnDisable() override;
    void OnDestroy() override { OnDisable(); }

    std::vector<std::string> videoClipRefs;
    engine::Ref<platform::VideoPlayer> videoPlayer;

  private:
    engine::Routine Play(std::string address);
    // One handle per running PlayVideo; released by its routine, or here when the routines end early.
    std::vector<std::shared_ptr<platform::VideoClipOperation>> playing_;
};

class AddressedClipPlayer : public engine::Component {
  public:
    void PlayVideo();
    // Takes the clip off the player at once and releases it on the next frame.
    void StopVideo();

    void OnDisable() override;
    void OnDestroy() override { OnDisable(); }
    static void Describe(engine::Schema<AddressedClipPlayer>& s) {
        s.field("videoClipRefs", &AddressedClipPlayer::videoClipRefs)
            .field("videoPlayer", &AddressedClipPlayer::videoPlayer);
        s.op("PlayVideo", &AddressedClipPlayer::PlayVideo).op("StopVideo", &AddressedClipPlayer::StopVideo);
    }

    std::string videoClipRefs;
    engine::Ref<platform::VideoPlayer> videoPlayer;
    std::shared_ptr<platform::VideoClipOperation> handle;

  private:
    engine::Routine Play();
    engine::Routine Stop();
};

// Plays the clip of `handle` (a load of it) on `player` once loaded, until the player stops; then takes
// the clip off the player (unless another took its place) and releases the handle.
engine::Routine PlayAddressedClip(engine::Engine& engine,
                                  std::shared_ptr<platform::VideoClipOperation> handle,
                                  engine::Ref<platform::VideoPlayer> player);
