/*
 * Records or plays one message at a time and saves what was recorded. A record press leads to
 * StartRecordingRun; RecordingTick counts time until the limit or another press calls
 * EndRecordingRun, which puts the clip in its slot and starts SaveToDevice. A play press leads to
 * PlayingTick and EndPlaybackRun in the same way. Both runs share the tick counter and the slider,
 * so the session, playing and saving flags must keep them apart. The slots themselves belong to
 * RecordingClipsLoader.
 */
#include "recording/RecordingManager.h"

#include <fmt/format.h>

#include <cmath>

#include "app/SavingPath.h"
#include "engine/audio/Microphone.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/storage/PrefStore.h"
#include "platform/permissions/Permissions.h"
#include "recording/SaveAudioClip.h"

namespace {

// Drops the fraction, so a clip of 3.9 seconds is shown as 3.
int WholeSeconds(float seconds) {
    return int(seconds);
}

void SetActive(const engine::Ref<engine::SceneObject>& object, bool active) {
    if (auto* o = object.get()) o->SetActive(active);
}

}  // namespace

void RecordingManager::Describe(engine::Schema<RecordingManager>& s) {
    s.field("recordingTimeLimit", &RecordingManager::recordingTimeLimit)
        .field("maxFreq", &RecordingManager::maxFreq)
        .field("currentMicrophoneDevice", &RecordingManager::currentMicrophoneDevice)
        .field("onRecord", &RecordingManager::onRecord)
        .field("onRecordStop", &RecordingManager::onRecordStop)
        .field("recordingIndicator", &RecordingManager::recordingIndicator)
        .field("enableRecordingIndicator", &RecordingManager::enableRecordingIndicator)
        .field("noMicrophoneIndicator", &RecordingManager::noMicrophoneIndicator)
        .field("enableNoMicrophoneIndicator", &RecordingManager::enableNoMicrophoneIndicator)
        .field("savingIndicator", &RecordingManager::savingIndicator)
        .field("playAndRecordSlider", &RecordingManager::playAndRecordSlider)
        .field("progressSliderText", &RecordingManager::progressSliderText)
        .field("sliderView", &RecordingManager::sliderView);
}

void RecordingManager::Awake() {
    instance.Reset(this);
    audioSource.Reset(object().GetComponent<engine::AudioSource>());
    auto& permissions = platform::Permissions::Instance();
    // Asks only if permission is missing and no request is pending. The answer is ignored here
    // because StartRecordingRun reads the current state for each recording.
    if (permissions.State(kMicrophonePermission) != platform::PermissionAnswer::Granted &&
        !permissions.IsWaiting(kMicrophonePermission))
        permissions.Request(kMicrophonePermission, [](bool) {});
    for (const std::string& device : engine::Microphone::Of(engine()).devices())
        engine::Log::Info("Name: " + device);
}

void RecordingManager::Start() {
    // The loader publishes itself in its own Awake, so it is picked up here; SlotClip looks again
    // if there was none yet.
    recordingClipsLoader = RecordingClipsLoader::instance;
}

void RecordingManager::Update() {
    // Follows the microphone, not isRecordingSession, so a run without permission, which never
    // starts the microphone, does not light it.
    if (enableRecordingIndicator)
        SetActive(recordingIndicator, engine::Microphone::Of(engine()).IsRecording());
}

// Returns the address of the slot's own pointer, so callers can replace the clip in place. Null
// means no loader or no such slot, while a non-null result may still hold no clip. The address
// lies inside the loader's vector, so fetch it again after a wait instead of keeping it.
std::shared_ptr<engine::AudioClip>* RecordingManager::SlotClip(int messageNumber, bool isPreRecorded) {
    RecordingClipsLoader* loader = recordingClipsLoader.get();
    if (!loader) loader = (recordingClipsLoader = RecordingClipsLoader::instance).get();
    RecordingItem* item = loader ? loader->Item(messageNumber) : nullptr;
    if (!item) return nullptr;
    return isPreRecorded ? &item->preRecordedAudioClip : &item->recordedAudioClip;
}

// A slot that does not exist counts as unlocked; OnRecordButtonPress turns it away with its
// SlotClip test.
bool RecordingManager::IsRecordingLock(int messageNo) {
    RecordingClipsLoader* loader =
        recordingClipsLoader ? recordingClipsLoader.get() : RecordingClipsLoader::instance.get();
    RecordingItem* item = loader ? loader->Item(messageNo) : nullptr;
    return item && item->isRecordingLock;
}

bool RecordingManager::DoesSoundClipExist(int messageno, bool isPreRecorded) {
    auto* clip = SlotClip(messageno, isPreRecorded);
    return clip && *clip;
}

// Slot 3 gives msg_3.wav, or msg_3_fixed.wav for the shipped kind. RecordingClipsLoader builds the
// plain name itself, so the two must change together.
std::string RecordingManager::FileFor(int messageNumber, bool isPreRecorded) const {
    return SavingPath::filePath + "/msg_" + std::to_string(messageNumber) +
           (isPreRecorded ? "_fixed.wav" : ".wav");
}

void RecordingManager::SetProgress(float fraction, std::string text) {
    if (auto* slider = playAndRecordSlider.get()) slider->SetValue(fraction);
    if (auto* label = progressSliderText.get()) label->SetText(std::move(text));
}

void RecordingManager::OnRecordButtonPress(int messageNumber, bool isPreRecorded) {
    m_currentMessageNumber = messageNumber;
    m_currentIsPreRecordAudio = isPreRecorded;
    engine::Log::Infof("OnRecordButtonPress - Current Message Number: {} - Is Prerecorded: {}", messageNumber,
                       isPreRecorded ? "True" : "False");
    if (auto* view = sliderView.get()) view->Show();
    // A press on any row ends the current recording. This comes before the saving and lock tests
    // so that they cannot block a stop.
    if (engine::Microphone::Of(engine()).IsRecording() || isRecordingSession) {
        EndRecordingRun();
        return;
    }
    if (isSavingToDevice) {
        engine::Log::Info("Cannot record, currently saving");
        return;
    }
    // The lock is enforced here, not only by the row's disabled button.
    if (IsRecordingLock(messageNumber)) {
        engine::Log::Warningf("Message {} is locked; it cannot be recorded over", messageNumber);
        if (auto* view = sliderView.get()) view->Hide();
        return;
    }
    // An unknown slot is refused before playback is stopped or the microphone started.
    if (!SlotClip(messageNumber, isPreRecorded)) {
        if (auto* view = sliderView.get()) view->Hide();
        return;
    }
    if (auto* source = audioSource.get()) source->Stop();
    // Ends a running PlayingTick, which would otherwise advance the same counter as the recording.
    StopAllRoutines();
    isPreRecordPlaying = isRecordingPlaying = false;
    StartRecordingRun();
}

void RecordingManager::StartRecordingRun() {
    engine::Log::Infof("mic is STARTing recording for msg no. {}", m_currentMessageNumber);
    clipRecorded.reset();
    // The run keeps its own slot and kind because later presses overwrite the current ones:
    // stopping a recording of slot 3 from row 5 still stores it in slot 3.
    m_currentRecordingMessageNumber = m_currentMessageNumber;
    runIsPreRecorded_ = m_currentIsPreRecordAudio;
    onRecord.Invoke();
    isRecordingSession = true;

    engine::Log::Info("StartRecorder");
    const int seconds = int(recordingTimeLimit);
    if (platform::Permissions::Instance().State(kMicrophonePermission) ==
        platform::PermissionAnswer::Granted) {
        tempClip = engine::Microphone::Of(engine()).Start(currentMicrophoneDevice, false, seconds, maxFreq);
    } else {
        // Without the permission the system hands the app silence of the asked length.
        engine::Log::Warning("The microphone permission is not granted; the recording hears silence");
        // Both factors are raised to at least 1, so a zero limit or frequency still gives a
        // non-empty clip; 10 seconds at 44100 make 441000 samples.
        tempClip =
            engine::AudioClip::Create("Microphone", std::max(seconds, 1) * std::max(maxFreq, 1), 1, maxFreq);
    }
    SetProgress(0, fmt::format("0/{} s", seconds));
    StartRoutine(RecordingTick());
}

engine::Routine RecordingManager::RecordingTick() {
    engine::Log::Info("WaitForRecord");
    ticks_ = 0;
    timerCounter_s = 0;
    // The limit in tenths of a second, rounded up. The small subtraction absorbs float error: 0.3f
    // times 10 is slightly over 3 and would otherwise round up to 4.
    const int limitTicks = int(std::ceil(double(recordingTimeLimit) * 10 - 1e-6));
    const int limitSeconds = int(recordingTimeLimit);
    while (true) {
        // Tested before counting, so the last step stays on screen for its tenth of a second: a 2
        // second limit counts 20 ticks and ends on the next pass.
        if (ticks_ >= limitTicks) {
            EndRecordingRun();
            co_return;
        }
        ++ticks_;
        timerCounter_s = float(ticks_) / 10.0f;
        SetProgress(recordingTimeLimit > 0 ? timerCounter_s / recordingTimeLimit : 1,
                    fmt::format("{}/{}s", ticks_ / 10, limitSeconds));
        co_await engine::Seconds{0.1f};
    }
}

// Reached from a second press or from RecordingTick at the limit. A short or failed recording
// leaves the slot untouched.
void RecordingManager::EndRecordingRun() {
    const int slot = m_currentRecordingMessageNumber;
    const bool preRecorded = runIsPreRecorded_;
    engine::Log::Infof("mic is STOPping recording for msg no. {}", slot);
    onRecordStop.Invoke();
    engine::Log::Info("StopRecorder");
    engine::Microphone::Of(engine()).End(currentMicrophoneDevice);
    clipRecorded = tempClip;

    // Ends RecordingTick when a press stopped the run. It must come before SaveToDevice is started
    // below, or it would stop the save too.
    StopAllRoutines();
    SetProgress(0, "0/0s");
    if (auto* view = sliderView.get()) view->Hide();
    engine::Log::Infof("Length of clip recorded {}", timerCounter_s);

    auto* target = SlotClip(slot, preRecorded);
    // The first tick is counted at once, so the eleventh, the first that passes, comes after about
    // one second.
    if (ticks_ <= 10) {
        engine::Log::Info("Recording was not long enough");
    } else if (!clipRecorded || !target) {
        engine::Log::Info("Error Saving");
    } else {
        RecordingItem* item = recordingClipsLoader ? recordingClipsLoader->Item(slot) : nullptr;
        // The old clip and lock are kept until SaveToDevice knows whether the new recording holds
        // any sound.
        previousClip_ = *target;
        previousLock_ = item && item->isRecordingLock;
        *target = clipRecorded;
        // LockRecording skips empty parent slots, so one filled while the lock is on gets its flag
        // here.
        if (!preRecorded && item && item->isParent() &&
            engine().prefs().GetBool(engine::PrefSpace::App, "RecordingLock"))
            item->isRecordingLock = true;
        isSavingToDevice = true;  // set before the routine's first wait so no press slips in between
        StartRoutine(SaveToDevice());
    }
    isRecordingSession = false;
}

engine::Routine RecordingManager::SaveToDevice() {
    const int slot = m_currentRecordingMessageNumber;
    const bool preRecorded = runIsPreRecorded_;
    engine::Log::Info("SaveToDevice");
    SetActive(savingIndicator, true);
    isSavingToDevice = true;
    // Gives the saving indicator a frame to appear before the trimming and writing, which run
    // without a pause.
    co_await engine::EndOfFrame{};

    engine::Log::Info(SavingPath::filePath);
    auto* clip = SlotClip(slot, preRecorded);
    if (!clip || !*clip) {
        engine::Log::Info("Error Saving");
    } else {
        const std::string file = FileFor(slot, preRecorded);
        auto trimmed = SaveAudioClip::TrimSilence(clip->get(), 0);
        if (!trimmed) {
            // Nothing but silence: no microphone, or no permission to use it. The slot keeps what it had.
            *clip = previousClip_;
            if (RecordingItem* item = recordingClipsLoader ? recordingClipsLoader->Item(slot) : nullptr)
                item->isRecordingLock = previousLock_;
            // Started as a separate routine so that the save does not wait out the three seconds
            // of the message.
            if (enableNoMicrophoneIndicator) StartRoutine(ShowNoMicrophone());
            engine::Log::Info("No Mic");
        } else {
            *clip = trimmed;
            // The slot already holds the trimmed clip, so it stays playable if the write fails;
            // lastSavedFile changes only on success.
            if (SaveAudioClip::Save(file, trimmed.get())) {
                lastSavedFile = file;
                engine::Log::Info("Saved" + file);
            }
        }
    }
    previousClip_.reset();
    engine::Log::Info(std::to_string(slot));
    co_await engine::EndOfFrame{};

    SetActive(savingIndicator, false);
    // Cleared only after the second wait, so record presses and new playbacks are refused until
    // the save is over.
    isSavingToDevice = false;
    tempClip.reset();
}

engine::Routine RecordingManager::ShowNoMicrophone() {
    SetActive(noMicrophoneIndicator, true);
    co_await engine::Seconds{3.0f};
    SetActive(noMicrophoneIndicator, false);
}

void RecordingManager::OnPlayButtonPress(int messageNumber, bool isPreRecorded) {
    engine::Log::Info("OnPlayButtonPress");
    m_currentMessageNumber = messageNumber;
    m_currentIsPreRecordAudio = isPreRecorded;
    engine::AudioSource* source = audioSource.get();
    if (!source) {
        engine::Log::Error("RecordingManager: there is no audio source to play on");
        return;
    }
    // A press during playback only stops it, even from another row; the newly pressed message
    // needs a second press.
    if (source->isPlaying()) {
        EndPlaybackRun();
        return;
    }
    if (isSavingToDevice || isRecordingSession) {
        engine::Log::Info("Cannot play track, currently recording/saving");
        return;
    }
    auto* clip = SlotClip(messageNumber, isPreRecorded);
    if (!clip || !*clip) {
        engine::Log::Warningf("Message {} has no clip to play", messageNumber);
        return;
    }
    // Exactly one of the two flags is set, and the rows read them to choose their icons and
    // enabled buttons.
    isPreRecordPlaying = isPreRecorded;
    isRecordingPlaying = !isPreRecorded;
    if (isPreRecorded) source->volume = 1;
    source->clip = *clip;
    StartRoutine(PlayingTick((*clip)->length()));
    source->pitch = 1;
    source->Play();
    SetProgress(0, fmt::format("0/{}s", WholeSeconds((*clip)->length())));
    if (auto* view = sliderView.get()) view->Show();
}

// Ends playback by counted time, not by asking the source: a 2.5 second clip counts 25 ticks and
// ends on the next pass.
engine::Routine RecordingManager::PlayingTick(float length) {
    engine::Log::Info("WaitForPlayingFinish");
    ticks_ = 0;
    timerCounter_s = 0;
    while (true) {
        if (timerCounter_s >= length) {
            EndPlaybackRun();
            co_return;
        }
        ++ticks_;
        timerCounter_s = float(ticks_) / 10.0f;
        SetProgress(length > 0 ? timerCounter_s / length : 1,
                    fmt::format("{}/{}s", ticks_ / 10, WholeSeconds(length)));
        co_await engine::Seconds{0.1f};
    }
}

// Serves both a stopping press and the natural end. Clearing both playing flags lets the rows
// enable their record buttons again.
void RecordingManager::EndPlaybackRun() {
    if (auto* source = audioSource.get()) {
        source->Stop();
        source->clip.reset();
    }
    isPreRecordPlaying = isRecordingPlaying = false;
    SetProgress(0, "0/0s");
    if (auto* view = sliderView.get()) view->Hide();
    engine::Log::Info("EndPlayingSession");
    // Comes last because PlayingTick may be the caller and is itself among the stopped routines;
    // it does nothing afterwards but return.
    StopAllRoutines();
}
