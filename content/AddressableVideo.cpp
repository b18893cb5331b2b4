/*
 * Plays clips loaded by address and gives each load back to the content system when playback ends.
 * Both components start a routine that loads the clip and awaits PlayAddressedClip, which does the
 * waiting, playing and releasing. They keep the handle only while that routine runs, so that
 * OnDisable can release what an interrupted routine still holds.
 */
#include "content/AddressableVideo.h"

#include <algorithm>

#include "content/AddressableSceneLoader.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"

engine::Routine PlayAddressedClip(engine::Engine& engine,
                                  std::shared_ptr<platform::VideoClipOperation> handle,
                                  engine::Ref<platform::VideoPlayer> player) {
    platform::ContentSystem& content = platform::ContentSystem::Of(engine);
    // A named awaiter: g++ 12 destroys a temporary one twice when its routine is stopped mid-wait.
    engine::Until loaded{[handle] { return handle->isDone(); }};
    co_await loaded;
    std::shared_ptr<platform::VideoClip> clip = handle->failed() ? nullptr : handle->result();
    if (clip && player) {
        player->SetClip(clip);
        player->Play();
        // Playback need not have begun when Play returns. Without this first wait, the wait for
        // the stop could end at once and release the clip before it was shown.
        engine::Until playing{[player] { return !player || player->isPlaying(); }};
        co_await playing;
        engine::Until stopped{[player] { return !player || !player->isPlaying(); }};
        co_await stopped;
        if (player && player->clip() == clip) player->SetClip(nullptr);
    }
    content.Release(*handle);
}

void AddressableVideo::PlayVideo(int index) {
    const std::string* address = AddressAt(videoClipRefs, index, "AddressableVideo");
    if (!address) return;
    StartRoutine(Play(*address));
}

// The address is taken by value because the routine can outlive the string it was started with.
engine::Routine AddressableVideo::Play(std::string address) {
    auto handle = platform::ContentSystem::Of(engine()).LoadVideoClip(address);
    playing_.push_back(handle);
    co_await PlayAddressedClip(engine(), handle, videoPlayer);
    // The handle is already released here; dropping it keeps OnDisable from releasing it again.
    std::erase(playing_, handle);
}

void AddressableVideo::StopVideo() {
    platform::ContentSystem& content = platform::ContentSystem::Of(engine());
    for (const std::string& address : videoClipRefs)
        if (content.IsLoaded(address)) content.Release(address);
}

void AddressableVideo::OnDisable() {
    if (playing_.empty()) return;
    platform::ContentSystem& content = platform::ContentSystem::Of(engine());
    for (auto& handle : playing_) content.Release(*handle);
    playing_.clear();
}

void AddressedClipPlayer::PlayVideo() {
    StartRoutine(Play());
}

engine::Routine AddressedClipPlayer::Play() {
    auto mine = platform::ContentSystem::Of(engine()).LoadVideoClip(videoClipRefs);
    handle = mine;
    co_await PlayAddressedClip(engine(), mine, videoPlayer);
    // A later PlayVideo may have stored its own handle in the meantime, and that one must stay for
    // OnDisable.
    if (handle == mine) handle.reset();
}

void AddressedClipPlayer::StopVideo() {
    StartRoutine(Stop());
}

engine::Routine AddressedClipPlayer::Stop() {
    if (platform::VideoPlayer* player = videoPlayer.get()) player->SetClip(nullptr);
    co_await engine::NextFrame{};
    platform::ContentSystem& content = platform::ContentSystem::Of(engine());
    if (content.IsLoaded(videoClipRefs)) content.Release(videoClipRefs);
}

void AddressedClipPlayer::OnDisable() {
    if (!handle) return;
    platform::ContentSystem::Of(engine()).Release(*handle);
    handle.reset();
}
