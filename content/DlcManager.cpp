/*
 * Takes a content pack from size query to open scene, as routines that wait across frames. Start
 * launches Init, which waits for the reachability verifier, records the first connectivity answer
 * in the class-wide flags and begins polling. CheckDownloadSize either shows the size for
 * confirmation or, with nothing left to fetch, opens the scene. OnPlayDlc passes through the
 * connectivity flags, then downloads and opens the scene. Failures of the size query or the
 * download end in ShowFailure, and TryAgain resumes from the step that failed.
 */
#include "content/DlcManager.h"

#include <fmt/format.h>

#include "content/ContentAddresses.h"
#include "content/NumberFormat.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/storage/PrefStore.h"
#include "engine/ui/Slider.h"
#include "platform/localisation/Localization.h"

using Status = platform::ReachabilityVerifier::Status;

namespace {

constexpr const char* kArScene = "ARScene - Quorrel";
constexpr const char* kPeriodicLabel = "qw_periodictable";
// A power of two, so scaling by it loses no precision; applied twice it turns bytes into
// megabytes.
constexpr double kPerKilo = 0.0009765625;  // 1/1024

bool Pending(Status s) {
    return s == Status::NotVerified || s == Status::Verifying;
}

const char* StatusName(Status s) {
    switch (s) {
        case Status::NotVerified:
        case Status::Verifying:
            return "PendingVerification";
        case Status::Verified:
            return "NetVerified";
        case Status::Failed:
            return "Error";
    }
    return "Error";
}

// A term without a translation is shown as the term itself, so the text is never blank for want of
// one.
std::string Phrase(const std::string& term) {
    return platform::Localization::Instance().GetTranslation(term).value_or(term);
}

}  // namespace

void DlcManager::Describe(engine::Schema<DlcManager>& s) {
    s.field("isClearDependenciesCache", &DlcManager::isClearDependenciesCache);
    s.field("confirmationPanel", &DlcManager::confirmationPanel)
        .field("responseText", &DlcManager::responseText);
    s.field("progressSlider", &DlcManager::progressSlider).field("progressText", &DlcManager::progressText);
    s.field("cancelDownloadButton", &DlcManager::cancelDownloadButton)
        .field("downloadButton", &DlcManager::downloadButton);
    s.field("loadingView", &DlcManager::loadingView)
        .field("irv", &DlcManager::irv)
        .field("internet", &DlcManager::internet);
    s.field("noConnectionView", &DlcManager::noConnectionView)
        .field("scenePeriodic", &DlcManager::scenePeriodic);
    s.field("sceneLoader", &DlcManager::sceneLoader).field("DlcName", &DlcManager::DlcName);
    s.field("retryButton", &DlcManager::retryButton);
    s.op("TryAgain", &DlcManager::TryAgain);
    s.op("CheckDownloadSize", &DlcManager::CheckDownloadSize);
    s.op("OnPlayDlc", &DlcManager::OnPlayDlc);
    s.op("OnPlay", &DlcManager::OnPlay);
    s.op("CheckForInternet", &DlcManager::CheckForInternet);
    s.op("NetStatusChanged", &DlcManager::NetStatusChanged);
}

// 5242880 bytes give "5.00".
std::string DlcManager::SizeText(std::int64_t bytes) {
    return content::FormatFixed(double(bytes) * kPerKilo * kPerKilo, 2);
}

// Half of 10485760 bytes with a total of 10 gives "50% (5/10) MB".
std::string DlcManager::ProgressText(float fraction, std::int64_t bytes, std::int64_t totalMegabytes) {
    // The percentage and the bytes done are single-precision products, as the bar's own values are.
    const float percent = fraction * 100.0f;
    const double doneMegabytes = double(fraction * float(bytes)) * kPerKilo * kPerKilo;
    return fmt::format("{}% ({}/{}) MB", content::FormatFixed(percent, 0),
                       content::FormatFixed(doneMegabytes, 0), totalMegabytes);
}

void DlcManager::Awake() {
    if (engine::View* panel = confirmationPanel.get()) panel->Hide();
    SetActive(progressSlider, false);
    SetActive(retryButton, false);
}

// Remembers which step failed, because TryAgain repeats only from there. The download button is
// hidden so that retry and cancel are the choices left.
void DlcManager::ShowFailure(const std::string& error, bool duringDownload) {
    failedDuringDownload_ = duringDownload;
    if (engine::View* panel = confirmationPanel.get()) panel->Show();
    SetResponse(Phrase(content::FailureTerm(error)));
    SetActive(downloadButton, false);
    SetActive(cancelDownloadButton, true);
    SetActive(retryButton, true);
}

// A failed size query starts again at the query and its confirmation; a failed download goes
// straight back to OnPlayDlc, which needs no second confirmation.
void DlcManager::TryAgain() {
    SetActive(retryButton, false);
    if (!failedDuringDownload_) {
        CheckDownloadSize();
        return;
    }
    SetActive(progressSlider, false);
    OnPlayDlc();
}

void DlcManager::Start() {
    if (isClearDependenciesCache) platform::ContentSystem::Of(engine()).ClearDependencyCache(DlcName);
    if (InternetChecker* checker = Verifier()) {
        // The verifier may call back after this component is gone, so the callback holds a Ref and
        // tests it instead of capturing this.
        engine::Ref<DlcManager> self(this);
        checker->verifier().on_status_changed = [self](Status s) {
            if (DlcManager* d = self.get()) d->NetStatusChanged(StatusName(s));
        };
    }
    StartRoutine(Init());
}

// Gives up this component's share of the operations. A running routine holds its own copy in a
// local, so its pointer stays valid after the reset.
void DlcManager::OnDestroy() {
    download_.reset();
    sceneLoad_.reset();
}

// The first checker found wins: the two linked ones, then the class-wide instance, then a search
// of the engine's objects.
InternetChecker* DlcManager::Verifier() {
    if (InternetChecker* c = irv.get()) return c;
    if (InternetChecker* c = internet.get()) return c;
    if (InternetChecker* c = InternetChecker::instance.get()) return c;
    return engine().FindObjectOfType<InternetChecker>();
}

void DlcManager::NetStatusChanged(std::string newStatus) {
    engine::Log::Info("Internet state changed: " + newStatus);
}

// Any answer counts as an attempt, but a text other than these three leaves connectionExist as it
// was.
void DlcManager::ReadStatus(const std::string& status) {
    connectionAttempt = true;
    if (status == "Offline")
        connectionExist = false;
    else if (status == "Wifi" || status == "Data")
        connectionExist = true;
}

engine::Routine DlcManager::Init() {
    // Held as a Ref because the wait spans frames: if the checker goes away meanwhile, the loop
    // ends instead of reading a dead object.
    engine::Ref<InternetChecker> verifier(Verifier());
    while (verifier && Pending(verifier->verifier().status())) co_await engine::EndOfFrame{};

    if (!internet) internet = engine().FindObjectOfType<InternetChecker>();
    if (!internet) {
        engine::Log::Error("Couldn't find internet checker script");
        // With no checker to be found, one is created here, so the status query below has an
        // object to ask.
        engine::SceneObject* holder = engine().CreateObject("InternetChecker");
        internet = holder->AddComponent<InternetChecker>();
    }
    const std::string status = internet->CheckStatus();
    engine::Log::Info("Returned internet status: " + status);
    ReadStatus(status);
    StartRoutine(RepeatCheckForInternet());
}

engine::Routine DlcManager::RepeatCheckForInternet() {
    for (;;) {
        CheckForInternet();
        co_await engine::Seconds{5.0f};
    }
}

// Asks again only after an answer that left connectionExist false. Once a connection is known the
// repeated calls return at once, and a later loss shows up as a failed query or download.
void DlcManager::CheckForInternet() {
    if (connectionExist || !connectionAttempt) return;
    InternetChecker* checker = internet.get();
    if (!checker) return;
    ReadStatus(checker->CheckStatus());
}

void DlcManager::SetActive(const engine::Ref<engine::SceneObject>& o, bool active) {
    if (engine::SceneObject* obj = o.get()) obj->SetActive(active);
}

void DlcManager::SetResponse(const std::string& text) {
    if (engine::Text* t = responseText.get()) t->SetText(text);
}

// Puts back the buttons that ShowFailure changed, so this also serves as the restart after a
// failed query. The label is read anew on each call and so follows the current product.
void DlcManager::CheckDownloadSize() {
    SetActive(progressSlider, false);
    SetActive(retryButton, false);
    SetActive(downloadButton, true);
    SetActive(cancelDownloadButton, true);
    DlcName = engine().prefs().GetString(engine::PrefSpace::App, "CurrentProductName");
    StartRoutine(CheckDlcSize());
}

// The result goes through a reference into the caller's routine frame, so the caller must co_await
// this and keep the optional alive. An empty optional means the failure is already on screen and
// the caller just stops.
engine::Routine DlcManager::AskDownloadSize(std::optional<std::int64_t>& size) {
    auto op = platform::ContentSystem::Of(engine()).GetDownloadSize(DlcName);
    // A named awaiter: g++ 12 destroys a temporary one twice when its routine is stopped mid-wait.
    engine::Until answered{[op] { return op->isDone(); }};
    co_await answered;
    if (op->failed()) {
        // Not knowing the size is not "nothing to download": the pack may not be here at all.
        engine::Log::Errorf("Could not get the download size of '{}': {}", DlcName, op->error());
        ShowFailure(op->error(), false);
        size.reset();
        co_return;
    }
    size = op->result();
}

engine::Routine DlcManager::CheckDlcSize() {
    std::optional<std::int64_t> size;
    co_await AskDownloadSize(size);
    if (!size) co_return;
    engine::Log::Error("Download Size:" + std::to_string(*size));
    // Zero means that nothing is left to download, so the confirmation is skipped and the scene
    // opens directly.
    if (*size != 0) {
        if (engine::View* panel = confirmationPanel.get()) panel->Show();
        // The token is set before the phrase is looked up, so that the lookup finds the new size.
        platform::Localization::Instance().SetToken("MB", SizeText(*size));
        SetResponse(Phrase("Download Size"));
        co_return;
    }
    SetResponse(Phrase("Dlc/AlreadyDownloaded"));
    co_await OpenARScene(false);
}

void DlcManager::OnPlay() {
    if (engine::SceneLoader* loader = sceneLoader.get())
        loader->LoadSceneAsync("Non-Dlc-Scene");
    else
        engine().scenes().LoadScene("Non-Dlc-Scene");
}

void DlcManager::OnPlayDlc() {
    if (!connectionAttempt) {
        // Before the first connectivity answer nothing is known yet: the tap waits for it.
        StartRoutine(PlayOnceConnectivityIsKnown());
        return;
    }
    if (connectionExist) {
        StartRoutine(OnPlayDlcInternal());
        return;
    }
    if (engine::View* v = noConnectionView.get()) v->Show();
}

// Calls OnPlayDlc again once the flag is set, which then takes its download or no-connection
// branch. The lambda needs no capture because the flag is static.
engine::Routine DlcManager::PlayOnceConnectivityIsKnown() {
    engine::Until known{[] { return connectionAttempt; }};
    co_await known;
    OnPlayDlc();
}

engine::Routine DlcManager::OnPlayDlcInternal() {
    // The size is asked for again rather than kept from CheckDlcSize: a retry enters here
    // directly, and the pack may need nothing more by now.
    std::optional<std::int64_t> size;
    co_await AskDownloadSize(size);
    if (!size) co_return;
    if (*size == 0) {
        engine::Log::Info("DLC already downladed");
    } else {
        const std::int64_t bytes = *size;
        SetResponse(Phrase("Downloading Content"));
        SetActive(downloadButton, false);
        SetActive(cancelDownloadButton, true);
        SetActive(progressSlider, true);
        // Whole megabytes, rounded down: 5767168 bytes (5.5 MB) give 5.
        const std::int64_t total = bytes / 1048576;
        download_ = platform::ContentSystem::Of(engine()).DownloadDependencies(DlcName);
        // The local copy keeps the operation alive through the loop even if OnDestroy resets the
        // member.
        auto op = download_;
        // Capturing by reference works across the waits because these locals live in the routine's
        // frame and the lambda is used only inside it.
        auto show = [&](float fraction) {
            if (engine::SceneObject* o = progressSlider.get())
                if (auto* slider = o->GetComponent<engine::Slider>()) slider->SetValue(fraction * 100.0f);
            if (engine::Text* t = progressText.get()) t->SetText(ProgressText(fraction, bytes, total));
        };
        while (!op->isDone()) {
            show(op->percentComplete());
            co_await engine::NextFrame{};
        }
        if (op->failed()) {
            engine::Log::Error("Error downloading Content: " + op->error());
            // The finished operation is dropped before the retry button appears; a retry makes a
            // new one.
            download_.reset();
            ShowFailure(op->error(), true);
            co_return;
        }
        show(1.0f);  // the bar ends full rather than at the last frame's value
        engine::Log::Info("Downloader Complete");
        SetResponse(Phrase("Dlc/Complete"));
        download_.reset();
    }
    co_await OpenARScene(true);
}

// Labels other than the periodic one open the built-in AR scene, through the scene loader if
// linked. The periodic pack's scene comes from the content system instead; afterDownload affects
// only the message and the download bar.
engine::Routine DlcManager::OpenARScene(bool afterDownload) {
    if (DlcName != kPeriodicLabel) {
        if (engine::SceneLoader* loader = sceneLoader.get())
            loader->LoadSceneAsync(kArScene);
        else
            engine().scenes().LoadScene(kArScene);
        co_return;
    }
    if (afterDownload) {
        SetResponse(Phrase("Dlc/LoadingScene"));
        SetActive(progressSlider, false);
    }
    sceneLoad_ = platform::ContentSystem::Of(engine()).LoadScene(scenePeriodic);
    auto op = sceneLoad_;
    if (engine::View* v = loadingView.get()) v->Show();
    while (!op->isDone()) {
        // The bar belongs to the scene loader and is optional; without it the load is still
        // awaited, just not displayed.
        if (engine::SceneLoader* loader = sceneLoader.get())
            if (engine::Slider* bar = loader->progressBar.get())
                bar->SetValue(op->percentComplete() * 100.0f);
        co_await engine::NextFrame{};
    }
    if (op->failed())
        engine::Log::Errorf("The scene '{}' could not be loaded: {}", scenePeriodic, op->error());
    sceneLoad_.reset();
}
