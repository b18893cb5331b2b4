#pragma once
// The one recorder and player of the voice-message screen. A recording run keeps the slot and kind it
// started with: whichever row's record button ends it, the audio goes to the run's own slot. Presses
// while a save is under way only show the progress panel. The busy flags are read each frame by the
// rows and by the music's mixer control. The last manager created is the class-wide `instance`.
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Event.h"
#include "engine/reflect/Schema.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"
#include "recording/RecordingClipsLoader.h"

class RecordingManager : public engine::Component {
  public:
    static constexpr const char* kMicrophonePermission = "microphone";

    void Awake() override;
    void Start() override;
    void Update() override;

    void OnRecordButtonPress(int messageNumber, bool isPreRecorded);
    void OnPlayButtonPress(int messageNumber, bool isPreRecorded);
    bool IsRecordingLock(int messageNo);
    bool DoesSoundClipExist(int messageno, bool isPreRecorded);
    bool IsBusy() const {
        return isRecordingSession || isPreRecordPlaying || isRecordingPlaying || isSavingToDevice;
    }

    static void Describe(engine::Schema<RecordingManager>& s);

    engine::Ref<RecordingClipsLoader> recordingClipsLoader;
    engine::Ref<engine::AudioSource> audioSource;
    float recordingTimeLimit = 10;
    int maxFreq = 44100;
    std::shared_ptr<engine::AudioClip> clipRecorded, tempClip;
    float timerCounter_s = 0;
    int m_currentMessageNumber = 0;
    bool m_currentIsPreRecordAudio = false;
    int m_currentRecordingMessageNumber = 0;
    std::string currentMicrophoneDevice;
    engine::Event onRecord, onRecordStop;
    bool isSavingToDevice = false;
    bool isRecordingSession = false;
    bool isPreRecordPlaying = false;
    bool isRecordingPlaying = false;
    engine::Ref<engine::SceneObject> recordingIndicator;
    bool enableRecordingIndicator = true;
    engine::Ref<engine::SceneObject> noMicrophoneIndicator;
    bool enableNoMicrophoneIndicator = true;
    engine::Ref<engine::SceneObject> savingIndicator;
    engine::Ref<engine::Slider> playAndRecordSlider;
    engine::Ref<engine::Text> progressSliderText;
    engine::Ref<engine::View> sliderView;

    // The file of the last save, "" until one was written.
    std::string lastSavedFile;

    static inline engine::Ref<RecordingManager> instance;

  private:
    void StartRecordingRun();
    void EndRecordingRun();
    void EndPlaybackRun();
    engine::Routine RecordingTick();
    engine::Routine PlayingTick(float length);
    engine::Routine SaveToDevice();
    engine::Routine ShowNoMicrophone();
    void SetProgress(float fraction, std::string text);
    std::shared_ptr<engine::AudioClip>* SlotClip(int messageNumber, bool isPreRecorded);
    std::string FileFor(int messageNumber, bool isPreRecorded) const;

    // The 0.1 s ticks of the current recording or playback; timerCounter_s mirrors it. Counting whole
    // ticks keeps ten ticks exactly one second.
    int ticks_ = 0;
    bool runIsPreRecorded_ = false;
    // What the slot held before the run, given back when the run yields no sound.
    std::shared_ptr<engine::AudioClip> previousClip_;
    bool previousLock_ = false;
};
