#pragma once
// Fetches a product's content in one piece: the content index, the product's versioned content package
// (into the engine's download cache) and its dataset pairs (into the persistent "/content/" folder);
// then records the version and pairs and loads "loading_generic". Offline, a package cached at the
// stored version is used again. Its object is active only while a fetch runs: activation starts one.
#include <string>
#include <vector>

#include "app/InternetChecker.h"
#include "content/myxmlParser.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

class AppManager2 : public engine::Component {
  public:
    void StartDownload();
    void ClearData();
    void Cancel();
    void ConnectionStatus(std::string status);
    // Shows in `statusText` why the fetch failed, in words for parents (the products stay to be tapped
    // again); a later success of the same part clears it.
    void ReportFailure(const std::string& error);
    bool CheckForDownloadComplete(const std::vector<bool>& flags) const;

    // The cached package's address: the store's base + "/data/" + prefix + "currentProduct" + ".data".
    std::string PackageAddress() const;
    // Where pair i of the product is kept: "<product>.xml", "<product>-<i>.xml" for i ≥ 1, or ".dat".
    static std::string PairFile(const std::string& product, int i, bool dat);

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;
    static void Describe(engine::Schema<AppManager2>& s);

    static inline engine::Ref<AppManager2> instance;
    static constexpr const char* kNextScene = "loading_generic";

    bool isResetting = false;
    std::string state;
    bool awaitingConnectivity = false;  // enabled, and the connectivity answer is not in yet
    engine::Ref<myxmlParser> xmlParser;
    std::vector<engine::Ref<engine::SceneObject>> DisableOnLoad;
    std::vector<engine::Ref<engine::SceneObject>> EnableOnLoad;
    std::vector<bool> xmlDownload, datDownload;
    std::vector<float> xmlProgress, datProgress;
    bool xmlDownloadStarted = false, datDownloadStarted = false, bundleDownloadStarted = false;
    bool xmlDownloadComplete = false, datDownloadComplete = false, bundleDownload = false;
    float bundleProgress = 0;
    float xmlTotalProgress = 0, datTotalProgress = 0;
    float downloadProgress = 0;
    bool isLoading = false;
    bool cached = false;
    engine::Ref<InternetChecker> internet;
    engine::Ref<engine::Text> statusText;     // the fetch's progress, or why it failed
    engine::Ref<engine::Slider> progressBar;  // downloadProgress, 0 to 100
    std::string prefix = "android_";

  private:
    engine::Routine Begin();  // once the connectivity answer is in: fetch, or restore what is cached
    engine::Routine PackageDownload(std::string address, int version);
    engine::Routine DownloadAndCache(std::string address, int version);
    engine::Routine PairDownload(int i, bool dat);
    engine::Routine LoadStep();
    engine::Routine ReProcess();
    engine::Routine FinishClearing();
    engine::Routine DeactivateAfter(float seconds);
    void Reset();
    void RestoreFromCache();
    void StartPairDownloads();
    bool PairFilesPresent(bool log) const;
    InternetChecker* Checker();
    void ShowStatus();
    std::string failure_;      // the phrase term of the package's or the index's failure
    std::string pairFailure_;  // that of the last failed pair file, until one arrives

    // The version the package is checked at: the index's while online, the stored one when restoring.
    int versionInUse_ = 0;
    int repairs_ = 0;  // pair downloads started again by this fetch
};
