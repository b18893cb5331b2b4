#pragma once
// The slots of the voice-message screen and the loading of their saved recordings. Message numbers
// index `recordingItems` directly; number 0 is never loaded from a file. The last loader created is the
// class-wide `instance` (none once its screen is gone).
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"

struct RecordingItem {
    static constexpr const char* kParentGroup = "ParentRecording";
    static constexpr const char* kChildGroup = "ChildRecording";

    std::string recordingGroupName;
    std::shared_ptr<engine::AudioClip> preRecordedAudioClip;
    std::shared_ptr<engine::AudioClip> recordedAudioClip;
    bool isRecordingLock = false;

    bool isParent() const { return recordingGroupName == kParentGroup; }

    static void Describe(engine::Schema<RecordingItem>& s) {
        s.field("recordingGroupName", &RecordingItem::recordingGroupName)
            .field("preRecordedAudioClip", &RecordingItem::preRecordedAudioClip)
            .field("isRecordingLock", &RecordingItem::isRecordingLock);
    }
};

class RecordingClipsLoader : public engine::Component {
  public:
    void Awake() override;
    void Start() override;

    // The slot of `messageNumber`, or null (logged) outside the list.
    RecordingItem* Item(int messageNumber);

    static void Describe(engine::Schema<RecordingClipsLoader>& s) {
        s.field("numberOfMessages", &RecordingClipsLoader::numberOfMessages)
            .field("recordingItems", &RecordingClipsLoader::recordingItems);
    }

    int numberOfMessages = 0;
    bool isFullyLoaded = false;
    std::vector<RecordingItem> recordingItems;

    static inline engine::Ref<RecordingClipsLoader> instance;

  private:
    engine::Routine LoadSavedRecordings();
};
