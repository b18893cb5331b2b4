#include "content/DownloadedContentDirectory.h"

#include <filesystem>
#include <vector>

#include "app/Defines.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/storage/Paths.h"
#include "engine/storage/PrefStore.h"
#include "engine/ui/Button.h"

namespace fs = std::filesystem;

void DownloadedContentDirectory::Describe(engine::Schema<DownloadedContentDirectory>& s) {
    s.field("isEditor", &DownloadedContentDirectory::isEditor)
        .field("isAndroid", &DownloadedContentDirectory::isAndroid);
    s.field("isIos", &DownloadedContentDirectory::isIos);
    s.field("seriesName1", &DownloadedContentDirectory::seriesName1)
        .field("seriesName2", &DownloadedContentDirectory::seriesName2);
    s.field("seriesName3", &DownloadedContentDirectory::seriesName3)
        .field("seriesName4", &DownloadedContentDirectory::seriesName4);
    s.field("confirmDelete", &DownloadedContentDirectory::confirmDelete);
    s.op("DisplayDirectory", &DownloadedContentDirectory::DisplayDirectory);
    s.op("SetItemToDelete", &DownloadedContentDirectory::SetItemToDeleteByName);
    s.op("DeleteOneInDirectory", &DownloadedContentDirectory::DeleteOneInDirectory);
    s.op("DeleteGifDirectory", &DownloadedContentDirectory::DeleteGifDirectory);
}

std::string DownloadedContentDirectory::SeriesFolder() const {
    return engine::Paths::PersistentDataPath() + "/content/" + Defines::platformName;
}

std::string DownloadedContentDirectory::GifFolder() const {
    return engine::Paths::PersistentDataPath() + "/content/Gif";
}

engine::SceneObject* DownloadedContentDirectory::Entry(int index) const {
    const engine::Ref<engine::SceneObject>* entries[4] = {&seriesName1, &seriesName2, &seriesName3,
                                                          &seriesName4};
    return index >= 0 && index < 4 ? entries[index]->get() : nullptr;
}

void DownloadedContentDirectory::SetEntryEnabled(int index, bool enabled) {
    if (engine::SceneObject* entry = Entry(index))
        if (auto* button = entry->GetComponent<engine::Button>()) button->SetInteractable(enabled);
}

void DownloadedContentDirectory::Start() {
    for (int i = 0; i < 4; ++i) SetEntryEnabled(i, false);
}

void DownloadedContentDirectory::DisplayDirectory() {
    engine::Log::Info(engine::Paths::PersistentDataPath());
    for (int i = 0; i < 4; ++i) SetEntryEnabled(i, false);
    std::error_code ec;
    for (fs::directory_iterator it(SeriesFolder(), ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string name = it->path().filename().string();
        engine::Log::Info("File Info:" + name);
        for (int i = 0; i < 4; ++i) {
            if (name.find(kSeriesWords[i]) == std::string::npos) continue;
            SetEntryEnabled(i, true);
            break;
        }
    }
}

void DownloadedContentDirectory::SetItemToDelete(engine::SceneObject* btnName) {
    if (!btnName) {
        engine::Log::Warning("DownloadedContentDirectory: no entry given to delete");
        return;
    }
    SetItemToDeleteByName(btnName->name());
}

void DownloadedContentDirectory::SetItemToDeleteByName(std::string entryName) {
    engine().prefs().SetString(engine::PrefSpace::App, "DeleteItem", entryName);
    if (engine::View* v = confirmDelete.get()) v->Show();
}

void DownloadedContentDirectory::DeleteFiles(const std::string& folder, const std::string& word) {
    // Listed first, deleted after: a folder is not changed under its own iterator.
    std::vector<fs::path> doomed;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        if (word.empty() || it->path().filename().string().find(word) != std::string::npos)
            doomed.push_back(it->path());
    }
    for (const fs::path& file : doomed) {
        std::error_code removeError;
        if (fs::remove(file, removeError))
            engine::Log::Info("File Deleted");
        else if (removeError)
            engine::Log::Errorf("Could not delete {}: {}", file.string(), removeError.message());
    }
}

void DownloadedContentDirectory::DeleteOneInDirectory() {
    const std::string item = engine().prefs().GetString(engine::PrefSpace::App, "DeleteItem");
    std::string word;
    for (int i = 0; i < 4 && word.empty(); ++i)
        if (engine::SceneObject* entry = Entry(i); entry && entry->name() == item) word = kSeriesWords[i];
    if (!word.empty())
        for (bool flag : {isEditor, isAndroid, isIos})
            if (flag) DeleteFiles(SeriesFolder(), word);
    DisplayDirectory();
}

void DownloadedContentDirectory::DeleteGifDirectory() {
    const std::string item = engine().prefs().GetString(engine::PrefSpace::App, "DeleteItem");
    if (item.find("Gif") == std::string::npos) return;
    for (bool flag : {isEditor, isAndroid, isIos})
        if (flag) DeleteFiles(GifFolder(), "");
}
