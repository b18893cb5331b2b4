/*
 * Ties a slot number and a kind to two buttons and leaves recording, playing and locking to
 * RecordingManager. The number and kind can be changed at run time through the two setters, and
 * the next Update and click use the new values.
 */
#pragma once
// One row of the voice-message screen: a record and a play button for one slot and kind. Each frame
// the row enables its buttons from the recorder's busy flags and the slot's lock.
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"

class RecordPlayEvent : public engine::Component {
  public:
    void Update() override;

    void OnClickRecord();
    void OnClickPlay();
    void SetRecordingNumber(int number) { messageNumber = number; }
    void SetRecordingOrPlayingStatus(bool preRecorded) { isPreRecorded = preRecorded; }

    static void Describe(engine::Schema<RecordPlayEvent>& s) {
        s.field("errorSound", &RecordPlayEvent::errorSound)
            .field("recordButton", &RecordPlayEvent::recordButton)
            .field("playButton", &RecordPlayEvent::playButton)
            .field("playButtonImage", &RecordPlayEvent::playButtonImage)
            .field("playIcon", &RecordPlayEvent::playIcon)
            .field("stopIcon", &RecordPlayEvent::stopIcon)
            .field("isPreRecorded", &RecordPlayEvent::isPreRecorded)
            .field("isParentRecording", &RecordPlayEvent::isParentRecording)
            .field("isChildRecording", &RecordPlayEvent::isChildRecording)
            .field("messageNumber", &RecordPlayEvent::messageNumber);
        s.op("OnClickRecord", &RecordPlayEvent::OnClickRecord)
            .op("OnClickPlay", &RecordPlayEvent::OnClickPlay);
        s.op("SetRecordingNumber", &RecordPlayEvent::SetRecordingNumber)
            .op("SetRecordingOrPlayingStatus", &RecordPlayEvent::SetRecordingOrPlayingStatus);
    }

    // Played when play is pressed during a shipped message; if unset, that press is ignored
    // silently.
    std::shared_ptr<engine::AudioClip> errorSound;
    engine::Ref<engine::Button> recordButton, playButton;
    engine::Ref<engine::Image> playButtonImage;
    std::shared_ptr<engine::Sprite> playIcon, stopIcon;
    // Chooses which of the slot's two clips the row works on: the shipped one when true, the
    // recorded one when false.
    bool isPreRecorded = false;
    // Lets the row record while its slot is unlocked.
    bool isParentRecording = false;
    // Keeps the record button enabled whatever the slot's lock says, but RecordingManager still
    // refuses a locked slot.
    bool isChildRecording = false;
    // Used directly as an index into the loader's slots, so it must be below their count.
    int messageNumber = 1;
};
