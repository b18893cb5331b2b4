#pragma once
// Small audio behaviours of content and scenes: a name-then-effect and narration-then-effect player
// (`AudioHandler`), a playlist (`AudioPlaylistSequence`), a button that stops sources
// (`StopAudioSources`) and a clip clearer that empties its source while no series content is on
// screen (`ClearAudioSource`).
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"

// One pending clip at a time: the name (or the narration) plays, then the effect once it has run its
// length. A missing clip is skipped.
class AudioHandler : public engine::Component {
  public:
    void Start() override { Init(); }
    void Update() override;
    void Init();
    void PlayAudioNarration();

    static void Describe(engine::Schema<AudioHandler>& s) {
        s.field("audioSource", &AudioHandler::audioSource)
            .field("nameClip", &AudioHandler::nameClip)
            .field("narationClip", &AudioHandler::narationClip)
            .field("sfxClip", &AudioHandler::sfxClip);
        s.op("Init", &AudioHandler::Init).op("PlayAudioNarration", &AudioHandler::PlayAudioNarration);
    }

    engine::Ref<engine::AudioSource> audioSource;
    std::shared_ptr<engine::AudioClip> nameClip, narationClip, sfxClip;
    float timer = 0;
    bool startCountNarration = false;
    bool startCountNameClip = false;

  private:
    void Play(const std::shared_ptr<engine::AudioClip>& clip);
};

class AudioPlaylistSequence : public engine::Component {
  public:
    void Start() override;
    void Update() override;
    void PlayAudioClipPlayList();
    void PlayAudioSequence();
    void ClearAudioSourceProfile();

    static void Describe(engine::Schema<AudioPlaylistSequence>& s) {
        s.field("playOnStart", &AudioPlaylistSequence::playOnStart)
            .field("loopingPlaylist", &AudioPlaylistSequence::loopingPlaylist)
            .field("objectAudioSource", &AudioPlaylistSequence::objectAudioSource)
            .field("objectAudioClips", &AudioPlaylistSequence::objectAudioClips);
        s.op("PlayAudioClipPlayList", &AudioPlaylistSequence::PlayAudioClipPlayList)
            .op("PlayAudioSequence", &AudioPlaylistSequence::PlayAudioSequence)
            .op("ClearAudioSourceProfile", &AudioPlaylistSequence::ClearAudioSourceProfile);
    }

    bool playOnStart = false;
    bool loopingPlaylist = false;
    engine::Ref<engine::AudioSource> objectAudioSource;
    std::vector<std::shared_ptr<engine::AudioClip>> objectAudioClips;
    int currrentAudioClip = 0;
    std::string _currentAudioClipName;
    bool _isPlaying = false;
    bool _firstPlay = false;
};

class StopAudioSources : public engine::Component {
  public:
    void StopAllAudio();
    static void Describe(engine::Schema<StopAudioSources>& s) {
        s.field("audioSources", &StopAudioSources::audioSources);
        s.op("StopAllAudio", &StopAudioSources::StopAllAudio);
    }
    std::vector<engine::Ref<engine::AudioSource>> audioSources;
};

// Empties the clip of the source on its object while none of the series' content objects is active
// (tagged "SPACE-ANIMATION", "SPACE", "DINOSAURS", "FOURSEASONS", "LANDANIMALS" or "CENTER-PANEL").
class ClearAudioSource : public engine::Component {
  public:
    void Update() override;
    static void Describe(engine::Schema<ClearAudioSource>&) {}
};
