#pragma once
// The settings screen's list of downloaded series: an entry is enabled when a file directly in
// "/content/Android" carries its series word, and deleting an entry (after the confirmation) removes
// those files. It also empties the downloaded animated pictures ("/content/Gif").
#include <string>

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

    std::string SeriesFolder() const;
    std::string GifFolder() const;

    void Start() override;
    static void Describe(engine::Schema<DownloadedContentDirectory>& s);

    bool isEditor = false;
    bool isAndroid = false;
    bool isIos = false;
    engine::Ref<engine::SceneObject> seriesName1, seriesName2, seriesName3, seriesName4;
    engine::Ref<engine::View> confirmDelete;

    static constexpr const char* kSeriesWords[4] = {"space", "landanimals", "fourseasons", "dinosaurs"};

  private:
    void SetEntryEnabled(int index, bool enabled);
    engine::SceneObject* Entry(int index) const;
    // Deletes the regular files directly in `folder` whose name contains `word` ("" for all).
    static void DeleteFiles(const std::string& folder, const std::string& word);
};
