#pragma once
// The settings screen's list of downloaded series: an entry is enabled when a file directly in
// "/content/Android" carries its series word or one of its content packs (`packLabelsN`) is in the pack
// cache, and deleting an entry (after the confirmation) removes those files and packs, nothing else.
// It also empties the downloaded animated pictures ("/content/Gif"). ConfirmDelete is the
// confirmation's one action: it deletes what the chosen row names and has the toast say what that was,
// or that nothing was deleted.
#include <string>
#include <vector>

#include "app/ToastMessage.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"
#include "engine/ui/View.h"

class DownloadedContentDirectory : public engine::Component {
  public:
    void DisplayDirectory();
    void SetItemToDelete(engine::SceneObject* btnName);
    void SetItemToDeleteByName(std::string entryName);  // the same, for bindings that carry a name
    void DeleteOneInDirectory();
    void DeleteGifDirectory();
    void ConfirmDelete();

    std::string SeriesFolder() const;
    std::string GifFolder() const;

    void Start() override;
    static void Describe(engine::Schema<DownloadedContentDirectory>& s);

    bool isEditor = false;
    bool isAndroid = false;
    bool isIos = false;
    engine::Ref<engine::SceneObject> seriesName1, seriesName2, seriesName3, seriesName4;
    engine::Ref<engine::View> confirmDelete;
    std::vector<std::string> packLabels1, packLabels2, packLabels3, packLabels4;
    engine::Ref<ToastMessage> toast;

    static constexpr const char* kSeriesWords[4] = {"space", "landanimals", "fourseasons", "dinosaurs"};

  private:
    void SetEntryEnabled(int index, bool enabled);
    engine::SceneObject* Entry(int index) const;
    const std::vector<std::string>& PackLabels(int index) const;
    int ChosenEntry() const;  // the entry named under "DeleteItem", -1 for none
    // The counts of what was deleted.
    int DeleteChosenSeries();
    int DeleteGifs();
    // Deletes the regular files directly in `folder` whose name contains `word` ("" for all).
    static int DeleteFiles(const std::string& folder, const std::string& word);
};
