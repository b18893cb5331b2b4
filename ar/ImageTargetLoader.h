#pragma once
// The AR scene's card maker for the downloaded datasets of the product "tandrel": finds the pairs in
// the persistent "/datasets" folder (asking the dataset download queue for them, and reloading the
// scene, when there are none), loads them into the image tracker and turns every target into a card
// with its handler, content loader, binding to the card table and gesture holder. It also carries the
// card-loading indicator.
//
// A failed dataset download is not retried at once: the download-status view is shown and the
// download is tried again after 5 s, doubling up to 5 minutes between tries.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "ar/ArSupport.h"
#include "ar/ImageTargetData.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/reflect/Schema.h"
#include "engine/ui/Image.h"
#include "engine/ui/View.h"

class LoadAddressablePrefabIT;

class ImageTargetLoader : public engine::Component {
  public:
    engine::Routine CreateImageTargetFromDataSet();
    engine::Routine InitializeDataSet(std::string dataset_id);
    void LoadDatasets();
    engine::Routine CreateImageTargetFromSideloadedTexture();
    void StartSideloadedTextures();  // the routine above, as a scene operation
    void OnARStarted();
    void ResetTransform(engine::Transform& t);

    void LoadingAssetIndicator();
    void UnLoadingAssetIndicator();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    static void Describe(engine::Schema<ImageTargetLoader>& s);

    static inline engine::Ref<ImageTargetLoader> instance;
    static constexpr const char* kDatasetId = "tandrel";

    ImageTargetTable imageTargetData;
    engine::Ref<LoadAddressablePrefabIT> loadAddressablePrefab;
    std::vector<std::string> dataSetFileNames;
    std::vector<std::string> dataSetFilePaths;
    bool enableLoadDataset = false;
    engine::Ref<engine::Image> loaderIcon;
    // Shown while a failed dataset download waits for its next try.
    engine::Ref<engine::View> downloadStatusView;
    float retryDelay = 5;
    float maxRetryDelay = 300;

  private:
    engine::Routine DownloadUntilPresent(std::string dataset_id);
    // Removes the pair that did not load, downloads it again and reloads the scene.
    engine::Routine FetchAgain(std::string xmlPath);
    static inline std::set<std::string> refetched_;  // pairs fetched again in this run
    void PrepareCard(engine::SceneObject& card, const std::string& targetName, float multiplier,
                     bool fromImage, bool persistent);
    int startedId_ = 0;
    artools::OwnedDataSets dataSets_;
    bool startedSeen_ = false;
    std::uint64_t framesAtStart_ = 0;
};

// The pinch-and-turn holder of a card: a new child of `card` carrying PinchScale, a ScaleConstraint
// between 1 and 2 on every axis, ManualRotate with `multiplier`, and a FingerUpdate feeding it.
engine::SceneObject* CreateGestureHolder(engine::SceneObject& card, float multiplier);
// "a.b.xml" → "a": the file name with its extension removed twice.
std::string DatasetNameOf(const std::string& path);
