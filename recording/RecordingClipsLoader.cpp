/*
 * Fills the slots with the recordings found in the saving folder. Awake publishes the instance,
 * and Start launches a routine that lists the folder first and then handles one file per frame,
 * which spreads the decoding out.
 */
#include "recording/RecordingClipsLoader.h"

#include <filesystem>

#include "app/SavingPath.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/storage/PrefStore.h"

namespace fs = std::filesystem;

void RecordingClipsLoader::Awake() {
    instance.Reset(this);
}

void RecordingClipsLoader::Start() {
    if (numberOfMessages == 0) {
        engine::Log::Warning("Please set the number of messages to record.");
        return;
    }
    StartRoutine(LoadSavedRecordings());
}

RecordingItem* RecordingClipsLoader::Item(int messageNumber) {
    if (messageNumber < 0 || std::size_t(messageNumber) >= recordingItems.size()) {
        engine::Log::Errorf("There is no message slot {} (the screen has {})", messageNumber,
                            recordingItems.size());
        return nullptr;
    }
    return &recordingItems[std::size_t(messageNumber)];
}

engine::Routine RecordingClipsLoader::LoadSavedRecordings() {
    const std::string folder = SavingPath::filePath;
    std::vector<std::string> files;
    std::error_code ec;
    // The error code overloads report a missing folder without throwing; whatever was listed
    // before an error is still loaded.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        files.push_back(it->path().string());
    if (ec) engine::Log::Errorf("Cannot list the recordings folder {}: {}", folder, ec.message());

    const bool locked = engine().prefs().GetBool(engine::PrefSpace::App, "RecordingLock");
    for (const std::string& path : files) {
        engine::Log::Info(path);
        // The upper bound is exclusive: with numberOfMessages at 4, msg_1.wav to msg_3.wav are
        // looked for.
        for (int n = 1; n < numberOfMessages; ++n) {
            // The whole path must match, so unrelated files and the "_fixed.wav" ones are passed
            // over.
            if (path != folder + "/msg_" + std::to_string(n) + ".wav") continue;
            RecordingItem* item = Item(n);
            if (!item) break;
            auto clip = engine::LoadAudioClip(path);  // logs its own error; the slot stays as it was
            if (!clip) break;
            item->recordedAudioClip = std::move(clip);
            // The slot flag is not saved with the clip, so it is rebuilt from the stored lock, for
            // parent slots only.
            item->isRecordingLock = locked && item->isParent();
        }
        isFullyLoaded = true;
        co_await engine::NextFrame{};
    }
}
