/*
 * Plays, chains and clears clips on audio sources. AudioHandler counts elapsed time to know when a
 * clip has ended, while AudioPlaylistSequence asks the source itself; in both, a start method sets
 * flags that Update then acts on. A null source is skipped.
 */
#include "app/AudioUtilities.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

void AudioHandler::Play(const std::shared_ptr<engine::AudioClip>& clip) {
    if (auto* source = audioSource.get(); source && clip) {
        source->clip = clip;
        source->Play();
    }
}

void AudioHandler::Init() {
    timer = 0;
    startCountNarration = false;
    Play(nameClip);
    startCountNameClip = bool(nameClip);
}

void AudioHandler::PlayAudioNarration() {
    timer = 0;
    startCountNameClip = false;
    Play(narationClip);
    startCountNarration = bool(narationClip);
}

void AudioHandler::Update() {
    if (!startCountNameClip && !startCountNarration) return;
    const auto& counted = startCountNameClip ? nameClip : narationClip;
    timer += engine().time().deltaTime;
    // The count runs on frame time, not on the source: with a 2-second clip the effect starts in
    // the first frame where timer reaches 2. A clip removed during the count ends it at once.
    if (!counted || timer >= counted->length()) {
        Play(sfxClip);
        timer = 0;
        startCountNameClip = startCountNarration = false;
    }
}

void AudioPlaylistSequence::Start() {
    if (!playOnStart) return;
    // Plays whatever clip the source already holds. The first advance then moves to index 1, so
    // clip 0 is heard first only if the source holds it.
    if (auto* source = objectAudioSource.get()) source->Play();
    _isPlaying = true;
}

void AudioPlaylistSequence::Update() {
    auto* source = objectAudioSource.get();
    if (_isPlaying && source && !source->isPlaying()) PlayAudioClipPlayList();
}

void AudioPlaylistSequence::PlayAudioClipPlayList() {
    // The cast to int matters for an empty list: 0 < 0 - 1 is false, whereas an unsigned size
    // would wrap to a huge value.
    if (currrentAudioClip < int(objectAudioClips.size()) - 1) {
        ++currrentAudioClip;
    } else {
        // Without looping, clip 0 is loaded into the source here but left unplayed; with
        // playOnStart off, _firstPlay is cleared too, so that PlayAudioSequence can start it
        // again.
        currrentAudioClip = 0;
        if (!loopingPlaylist) _isPlaying = false;
        if (!playOnStart) _firstPlay = false;
    }
    auto* source = objectAudioSource.get();
    if (!source || objectAudioClips.empty()) {
        _isPlaying = false;
        return;
    }
    const auto& clip = objectAudioClips[std::size_t(currrentAudioClip)];
    source->clip = clip;
    _currentAudioClipName = clip ? clip->name : std::string();
    if (_isPlaying) source->Play();
}

void AudioPlaylistSequence::PlayAudioSequence() {
    _isPlaying = true;
    if (!playOnStart && !_firstPlay) {
        if (auto* source = objectAudioSource.get()) source->Play();
        _firstPlay = true;
    }
}

void AudioPlaylistSequence::ClearAudioSourceProfile() {
    if (auto* source = objectAudioSource.get()) {
        source->Stop();
        source->clip.reset();
    }
    _isPlaying = false;
    currrentAudioClip = 0;
}

void StopAudioSources::StopAllAudio() {
    for (auto& source : audioSources)
        if (auto* s = source.get()) s->Stop();
}

void ClearAudioSource::Update() {
    static constexpr const char* kContentTags[] = {"SPACE-ANIMATION", "SPACE",       "DINOSAURS",
                                                   "FOURSEASONS",     "LANDANIMALS", "CENTER-PANEL"};
    for (const char* tag : kContentTags)
        if (engine().FindWithTag(tag)) return;
    if (auto* source = object().GetComponent<engine::AudioSource>(); source && source->clip) {
        source->Stop();
        source->clip.reset();
    }
}
