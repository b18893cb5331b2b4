/*
 * Shows which of four series have downloaded content and deletes the content of a chosen one.
 * DisplayDirectory enables a series' button when a matching file or a cached pack is found.
 * Choosing an entry stores its name in the "DeleteItem" preference and shows the confirmation
 * view; ConfirmDelete later reads that preference, deletes, refreshes the buttons and shows a
 * toast. The index 0 to 3 links a series' button, its word in kSeriesWords and its pack labels, so
 * all three must keep the same order.
 */
#include "content/DownloadedContentDirectory.h"

#include <filesystem>
#include <vector>

#include "app/Defines.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/storage/Paths.h"
#include "engine/storage/PrefStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/content/ContentSystem.h"
#include "platform/localisation/Localization.h"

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
    s.field("packLabels1", &DownloadedContentDirectory::packLabels1)
        .field("packLabels2", &DownloadedContentDirectory::packLabels2);
    s.field("packLabels3", &DownloadedContentDirectory::packLabels3)
        .field("packLabels4", &DownloadedContentDirectory::packLabels4);
    s.field("toast", &DownloadedContentDirectory::toast);
    s.op("ConfirmDelete", &DownloadedContentDirectory::ConfirmDelete);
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

// Gives null both for an index outside 0 to 3 and for an entry that is not set, so callers need a
// single test.
engine::SceneObject* DownloadedContentDirectory::Entry(int index) const {
    const engine::Ref<engine::SceneObject>* entries[4] = {&seriesName1, &seriesName2, &seriesName3,
                                                          &seriesName4};
    return index >= 0 && index < 4 ? entries[index]->get() : nullptr;
}

const std::vector<std::string>& DownloadedContentDirectory::PackLabels(int index) const {
    // The function returns a reference, so the empty list for an index out of range has to outlive
    // the call.
    static const std::vector<std::string> none;
    const std::vector<std::string>* labels[4] = {&packLabels1, &packLabels2, &packLabels3, &packLabels4};
    return index >= 0 && index < 4 ? *labels[index] : none;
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
    // All buttons go off first and are enabled again only on evidence, so a series whose content
    // was just deleted ends up disabled.
    for (int i = 0; i < 4; ++i) SetEntryEnabled(i, false);
    std::error_code ec;
    // Looks at the folder's own files, not at subfolders. A missing folder sets the error code and
    // the loop is skipped.
    for (fs::directory_iterator it(SeriesFolder(), ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string name = it->path().filename().string();
        engine::Log::Info("File Info:" + name);
        for (int i = 0; i < 4; ++i) {
            if (name.find(kSeriesWords[i]) == std::string::npos) continue;
            SetEntryEnabled(i, true);
            // The first matching word decides: a file name that holds two of the words enables
            // only the earlier entry.
            break;
        }
    }
    // The series' content packs live in the pack cache.
    auto& packs = platform::ContentSystem::Of(engine());
    // Adds to what the files showed: a pack can enable a button but does not disable one. One
    // cached label is enough, so the rest of that series' labels are not checked.
    for (int i = 0; i < 4; ++i)
        for (const std::string& label : PackLabels(i))
            if (packs.HasCachedPack(label)) {
                engine::Log::Info("Pack Info:" + label);
                SetEntryEnabled(i, true);
                break;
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
    // The choice travels to the delete methods through this preference, so it must be stored
    // before the confirmation is shown.
    engine().prefs().SetString(engine::PrefSpace::App, "DeleteItem", entryName);
    if (engine::View* v = confirmDelete.get()) v->Show();
}

// Deletes the regular files directly in the folder whose names contain the word, and returns how
// many went. An empty word matches each file, which is how DeleteGifs clears its folder.
int DownloadedContentDirectory::DeleteFiles(const std::string& folder, const std::string& word) {
    // Listed first, deleted after: a folder is not changed under its own iterator.
    std::vector<fs::path> doomed;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        if (word.empty() || it->path().filename().string().find(word) != std::string::npos)
            doomed.push_back(it->path());
    }
    int deleted = 0;
    for (const fs::path& file : doomed) {
        std::error_code removeError;
        // remove returns false without an error when the file is already gone; such a file is
        // neither counted nor logged.
        if (fs::remove(file, removeError)) {
            engine::Log::Info("File Deleted");
            ++deleted;
        } else if (removeError) {
            engine::Log::Errorf("Could not delete {}: {}", file.string(), removeError.message());
        }
    }
    return deleted;
}

// Turns the stored name back into an index by comparing it with the entries' object names, so
// renaming an entry's object breaks the link. Returns -1 when none matches, as with the Gif row.
int DownloadedContentDirectory::ChosenEntry() const {
    const std::string item = engine().prefs().GetString(engine::PrefSpace::App, "DeleteItem");
    for (int i = 0; i < 4; ++i)
        if (engine::SceneObject* entry = Entry(i); entry && entry->name() == item) return i;
    return -1;
}

int DownloadedContentDirectory::DeleteChosenSeries() {
    const int chosen = ChosenEntry();
    if (chosen < 0) return 0;
    int deleted = 0;
    // Each flag that is set runs a pass over the same folder. With two flags and three matching
    // files the first pass deletes 3 and the second finds none, so the sum stays 3.
    for (bool flag : {isEditor, isAndroid, isIos})
        if (flag) deleted += DeleteFiles(SeriesFolder(), kSeriesWords[chosen]);
    // Packs are removed in one pass however many flags are set; with no flag set, nothing is
    // deleted at all.
    if (isEditor || isAndroid || isIos) {
        auto& packs = platform::ContentSystem::Of(engine());
        for (const std::string& label : PackLabels(chosen))
            if (int removed = packs.RemoveCachedPack(label); removed > 0) {
                engine::Log::Info("Pack Deleted: " + label);
                deleted += removed;
            }
    }
    return deleted;
}

void DownloadedContentDirectory::DeleteOneInDirectory() {
    DeleteChosenSeries();
    DisplayDirectory();
}

int DownloadedContentDirectory::DeleteGifs() {
    const std::string item = engine().prefs().GetString(engine::PrefSpace::App, "DeleteItem");
    // Acts only when the stored name contains "Gif", so ConfirmDelete can call it for any choice.
    if (item.find("Gif") == std::string::npos) return 0;
    int deleted = 0;
    for (bool flag : {isEditor, isAndroid, isIos})
        if (flag) deleted += DeleteFiles(GifFolder(), "");
    return deleted;
}

void DownloadedContentDirectory::DeleteGifDirectory() {
    DeleteGifs();
}

void DownloadedContentDirectory::ConfirmDelete() {
    const std::string item = engine().prefs().GetString(engine::PrefSpace::App, "DeleteItem");
    // Both deletions are called, and each checks the stored name itself and returns 0 when the
    // choice is not its own. The sum decides which toast appears.
    const int deleted = DeleteChosenSeries() + DeleteGifs();
    DisplayDirectory();
    ToastMessage* t = toast.get();
    if (!t) return;
    if (deleted == 0) {
        t->ShowText(platform::Localization::Instance()
                        .GetTranslation("Toast/NothingDeleted")
                        .value_or("Nothing was deleted."));
        return;
    }
    // The row's own label names what went, in the language on screen.
    std::string name = item;
    engine::SceneObject* row = nullptr;
    // The four series entries are tried first; any other row is searched for by name under the
    // first entry's parent.
    if (const int chosen = ChosenEntry(); chosen >= 0) row = Entry(chosen);
    if (engine::SceneObject* first = Entry(0); !row && first && first->parent() && !item.empty())
        row = first->parent()->Find(item);  // the animated-picture row beside the series rows
    if (row)
        if (auto* label = row->GetComponentInChildren<engine::Text>(true)) name = label->text;
    t->ShowToastMessage(name);
}
