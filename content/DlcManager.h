#pragma once
// The series-entry screen's content-pack step: how much of the chosen series' pack is still to be
// downloaded, the size shown for confirmation, the download with its progress bar, then the AR scene
// (or, for the periodic table, the scene that ships inside its pack). The connectivity flags are
// class-wide and live for the whole process.
#include <cstdint>
#include <memory>
#include <string>

#include "app/InternetChecker.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"
#include "engine/ui/SceneLoader.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"
#include "platform/content/ContentSystem.h"

class DlcManager : public engine::Component {
  public:
    // After the camera is allowed: reads the series' label and asks for its download size.
    void CheckDownloadSize();
    // The download button: downloads when a connection is known, else shows the no-connection view.
    void OnPlayDlc();
    void OnPlay();  // the built-in scene "Non-Dlc-Scene"
    void CheckForInternet();
    void NetStatusChanged(std::string newStatus);
    // The try-again button after a failure: asks for the size again, or downloads again.
    void TryAgain();

    engine::Routine CheckDlcSize();
    engine::Routine OnPlayDlcInternal();
    engine::Routine Init();

    // "{0:0}% ({1:0}/{2:0}) MB" for a download at `fraction` of `bytes`, total in whole megabytes.
    static std::string ProgressText(float fraction, std::int64_t bytes, std::int64_t totalMegabytes);
    // The "MB" token's text: bytes in megabytes with two decimals.
    static std::string SizeText(std::int64_t bytes);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    static void Describe(engine::Schema<DlcManager>& s);

    bool isClearDependenciesCache = false;
    engine::Ref<engine::View> confirmationPanel;
    engine::Ref<engine::Text> responseText;
    engine::Ref<engine::SceneObject> progressSlider;
    engine::Ref<engine::Text> progressText;
    engine::Ref<engine::SceneObject> cancelDownloadButton;
    engine::Ref<engine::SceneObject> downloadButton;
    engine::Ref<engine::View> loadingView;
    // The reachability verifier is the one this checker polls; when not linked, that of `internet`.
    engine::Ref<InternetChecker> irv;
    engine::Ref<InternetChecker> internet;
    engine::Ref<engine::View> noConnectionView;
    engine::Ref<engine::SceneObject> retryButton;
    std::string scenePeriodic;
    engine::Ref<engine::SceneLoader> sceneLoader;
    std::string DlcName = "DlcLabel";

    static inline bool connectionAttempt = false;
    static inline bool connectionExist = false;

  private:
    engine::Routine OpenARScene(bool afterDownload);
    engine::Routine RepeatCheckForInternet();
    engine::Routine PlayOnceConnectivityIsKnown();
    // The size of DlcName, or nullopt (logged, no-connection view shown) when it could not be had.
    engine::Routine AskDownloadSize(std::optional<std::int64_t>& size);
    InternetChecker* Verifier();
    void SetResponse(const std::string& text);
    // Says what went wrong and offers to try again.
    void ShowFailure(const std::string& error, bool duringDownload);
    bool failedDuringDownload_ = false;
    void SetActive(const engine::Ref<engine::SceneObject>& o, bool active);
    static void ReadStatus(const std::string& status);

    std::shared_ptr<platform::DownloadOperation> download_;
    std::shared_ptr<platform::SceneOperation> sceneLoad_;
};
