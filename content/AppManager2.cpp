/*
 * Fetches a product's package and its numbered .xml and .dat files, then opens the next scene once
 * they are stored. Activation runs Begin, which restores recorded data when offline and otherwise
 * restarts the index reader; StartDownload needs that reader's addresses and version. The download
 * routines report through member flags and progress arrays, which Update polls to show progress
 * and to start LoadStep. LoadStep checks the stored files and either loads the scene or resets and
 * hands over to ReProcess. The product name and the pair count are statics of DownloadOnClick,
 * shared with other code.
 */
#include "content/AppManager2.h"

#include <algorithm>
#include <filesystem>
#include <numeric>

#include "app/Defines.h"
#include "content/ContentAddresses.h"
#include "content/DownloadOnClick.h"
#include "content/NumberFormat.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/net/DownloadCache.h"
#include "engine/net/WebRequest.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"
#include "engine/storage/PrefStore.h"
#include "platform/localisation/Localization.h"

namespace fs = std::filesystem;
using engine::PrefSpace;

namespace {

std::string ContentFolder() {
    return engine::Paths::PersistentDataPath() + "/content/";
}
std::string Product() {
    return DownloadOnClick::product;
}

}  // namespace

void AppManager2::Describe(engine::Schema<AppManager2>& s) {
    s.field("state", &AppManager2::state).field("xmlParser", &AppManager2::xmlParser);
    s.field("DisableOnLoad", &AppManager2::DisableOnLoad).field("EnableOnLoad", &AppManager2::EnableOnLoad);
    s.field("bundleProgress", &AppManager2::bundleProgress)
        .field("downloadProgress", &AppManager2::downloadProgress);
    s.field("cached", &AppManager2::cached).field("internet", &AppManager2::internet);
    s.field("prefix", &AppManager2::prefix);
    s.field("statusText", &AppManager2::statusText).field("progressBar", &AppManager2::progressBar);
    s.op("StartDownload", &AppManager2::StartDownload);
    s.op("ClearData", &AppManager2::ClearData);
    s.op("Cancel", &AppManager2::Cancel);
    s.op("ConnectionStatus", &AppManager2::ConnectionStatus);
}

// With an empty prefix and the product "atlas" this ends in data/atlas.data. The cache checks in
// RestoreFromCache, LoadStep and ReProcess use this address, while PackageDownload works with the
// address it is handed.
std::string AppManager2::PackageAddress() const {
    const std::string current = engine().prefs().GetString(PrefSpace::App, "currentProduct");
    return content::JoinUrl(Defines::globalURL, "data/" + prefix + current + ".data");
}

// The first pair has no number: for "atlas", index 0 gives atlas.xml and index 1 gives
// atlas-1.xml. PairDownload writes under these names and PairFilesPresent looks for them, so both
// must keep using this method.
std::string AppManager2::PairFile(const std::string& product, int i, bool dat) {
    return product + (i >= 1 ? "-" + std::to_string(i) : std::string()) + (dat ? ".dat" : ".xml");
}

// Compares with the shared pair count rather than the length of the list. With a count of 3, the
// flags true, true, false give 2 and the set is not complete.
bool AppManager2::CheckForDownloadComplete(const std::vector<bool>& flags) const {
    return std::count(flags.begin(), flags.end(), true) == DownloadOnClick::noOfPairs;
}

// The object hides itself after registering, so the work waits for a later activation, which runs
// OnEnable.
void AppManager2::Awake() {
    instance = this;
    object().SetActive(false);
}

void AppManager2::OnDestroy() {
    // Another manager may have registered since; its entry must survive the destruction of this
    // one.
    if (instance.get() == this) instance.Reset();
}

// Tries the assigned field first, then the ScriptsContainer object, then the checker's own static
// instance. A checker found by either fallback is stored in the field, so the next call returns it
// directly. The result is null when all three fail, and Begin then works offline.
InternetChecker* AppManager2::Checker() {
    if (InternetChecker* c = internet.get()) return c;
    if (engine::SceneObject* holder = engine().Find("ScriptsContainer"))
        if (auto* c = holder->GetComponent<InternetChecker>()) return (internet = c).get();
    if (InternetChecker* c = InternetChecker::instance.get()) return (internet = c).get();
    return nullptr;
}

// Routines left from an earlier activation are stopped before Begin is started; in the opposite
// order Begin would be stopped as well. The repair count starts again here, so each activation
// gets its own repair attempt.
void AppManager2::OnEnable() {
    repairs_ = 0;
    Reset();
    StopAllRoutines();
    awaitingConnectivity = true;
    StartRoutine(Begin());
}

engine::Routine AppManager2::Begin() {
    // The app's one verifier keeps its answer across scenes; before its first answer a tap waits for it
    // rather than being taken for offline.
    engine::Ref<InternetChecker> checker(Checker());
    engine::Until answered{[checker] { return !checker || !checker->AnswerPending(); }};
    co_await answered;
    awaitingConnectivity = false;
    if (InternetChecker* c = checker.get()) {
        state = c->CheckStatus();
    } else {
        engine::Log::Error("AppManager2: no connectivity checker on ScriptsContainer; working offline");
        state = "Offline";
    }
    if (state == "Offline") {
        RestoreFromCache();
        co_return;
    }
    engine::Log::Info("Initializing..");
    engine::Paths::EnsureFolder(ContentFolder());
    // Switching the reader off first gives it a fresh activation even when it was already on.
    if (myxmlParser* parser = xmlParser.get()) {
        parser->object().SetActive(false);
        parser->object().SetActive(true);
    } else {
        engine::Log::Error("AppManager2: the index reader (xmlParser) is not set in the scene");
    }
}

// The error is kept as a term, not as finished text, so ShowStatus can translate it. The status is
// refreshed here because Update does so only once all three started flags are set.
void AppManager2::ReportFailure(const std::string& error) {
    failure_ = content::FailureTerm(error);
    ShowStatus();
}

void AppManager2::ShowStatus() {
    auto phrase = [](const std::string& term) {
        return platform::Localization::Instance().GetTranslation(term).value_or(term);
    };
    // A package failure takes precedence over a pair failure. The first stays until Reset, while
    // the second is cleared by the next pair file that gets stored. A term with no translation is
    // shown as it is.
    const std::string& term = !failure_.empty() ? failure_ : pairFailure_;
    if (engine::Slider* bar = progressBar.get()) bar->SetValue(downloadProgress);
    if (engine::Text* t = statusText.get())
        t->SetText(!term.empty() ? phrase(term)
                                 : phrase("Downloading Content") + " " +
                                       content::FormatFixed(downloadProgress, 0) + "%");
}

// Clears the progress and the flags that Update waits for, so LoadStep cannot start until a new
// fetch or restore sets them again. The progress lists keep their length and are only zeroed.
// cached, versionInUse_ and isLoading are not touched, so a caller that needs them changed does it
// itself, as LoadStep does.
void AppManager2::Reset() {
    isResetting = true;
    failure_.clear();
    pairFailure_.clear();
    if (DownloadOnClick::contentObj) DownloadOnClick::noOfPairs = 0;
    bundleProgress = 0;
    std::fill(xmlProgress.begin(), xmlProgress.end(), 0.0f);
    std::fill(datProgress.begin(), datProgress.end(), 0.0f);
    xmlTotalProgress = datTotalProgress = 0;
    xmlDownloadStarted = datDownloadStarted = bundleDownloadStarted = false;
    xmlDownloadComplete = datDownloadComplete = bundleDownload = false;
    DownloadOnClick::textureData.clear();
    isResetting = false;
}

// Works from the preferences that LoadStep recorded on an earlier run. If the package of that
// version is not in the cache, nothing is started. Otherwise cached is set before DownloadAndCache
// runs, which makes it raise the completion flags without using the network.
void AppManager2::RestoreFromCache() {
    auto& prefs = engine().prefs();
    const int version = prefs.GetInt(PrefSpace::App, Product() + "Version");
    engine::Log::Infof("Stored version of {}: {}", Product(), version);
    if (!engine::DownloadCache::IsVersionCached(PackageAddress(), version)) return;
    cached = true;
    versionInUse_ = version;
    engine::Log::Info("Error in connection, restoring previous data");
    DownloadOnClick::noOfPairs = prefs.GetInt(PrefSpace::App, Product() + "NoOfPairs");
    StartRoutine(DownloadAndCache(prefs.GetString(PrefSpace::App, Product() + "ARcontent"), version));
}

void AppManager2::StartDownload() {
    // A negative count would become a huge size in the casts below, so it is treated as zero. The
    // lists must have their final length before the pair routines start, since those write by
    // index and skip an index outside the list.
    const int pairs = std::max(0, DownloadOnClick::noOfPairs);
    xmlDownload.assign(std::size_t(pairs), false);
    datDownload.assign(std::size_t(pairs), false);
    xmlProgress.assign(std::size_t(pairs), 0.0f);
    datProgress.assign(std::size_t(pairs), 0.0f);
    myxmlParser* parser = xmlParser.get();
    const std::string address = parser ? parser->arContentPath : std::string();
    versionInUse_ = parser ? parser->dataVersion : 0;
    // A product without a package address has only pair files, so the package part counts as done
    // at once.
    if (address.empty()) {
        bundleProgress = 0;
        bundleDownloadStarted = bundleDownload = true;
    } else {
        engine::Log::Info("Download");
        StartRoutine(PackageDownload(address, versionInUse_));
        bundleDownloadStarted = true;
    }
    if (pairs == 0) {
        // Nothing to fetch for the pairs: they count as complete, as when re-processing.
        xmlDownloadStarted = datDownloadStarted = xmlDownloadComplete = datDownloadComplete = true;
        return;
    }
    StartPairDownloads();
}

// Starts two routines for each entry of xmlDownload, so three pairs run as six independent
// downloads. The caller must have sized the flag and progress lists first.
void AppManager2::StartPairDownloads() {
    for (int i = 0; i < int(xmlDownload.size()); ++i) {
        StartRoutine(PairDownload(i, true));
        StartRoutine(PairDownload(i, false));
    }
}

engine::Routine AppManager2::PackageDownload(std::string address, int version) {
    while (!engine::DownloadCache::ready()) co_await engine::NextFrame{};
    const std::string url = content::ResolveUrl(Defines::globalURL, address);
    // A package already cached in this version skips the network and counts as downloaded.
    if (engine::DownloadCache::IsVersionCached(url, version)) {
        bundleDownloadStarted = bundleDownload = true;
        bundleProgress = 100;
        co_return;
    }
    engine::Log::Info("Package: " + url);
    bundleDownloadStarted = true;
    auto download = engine::DownloadCache::Download(engine().net(), url, version);
    while (!download->isDone()) {
        bundleProgress = download->progress();
        co_await engine::NextFrame{};
    }
    // Unlike a pair file, the package is not tried again here. bundleDownload stays false, so
    // Update does not go on to LoadStep and the failure remains on display.
    if (!download->succeeded()) {
        engine::Log::Errorf("{}: {}", url, download->error());
        ReportFailure(download->error());
        co_return;
    }
    bundleDownload = true;
    engine::Log::Info("Bundle Downloaded");
}

engine::Routine AppManager2::DownloadAndCache(std::string address, int version) {
    engine::Log::Infof("DownloadAndCache started v{}", version);
    if (!cached) {
        engine::Log::Info("DownloadAndCache !cached");
        co_await PackageDownload(address, version);
        co_return;
    }
    engine::Log::Info("DownloadAndCache cached");
    // The flags are raised without looking at the disk; LoadStep makes the actual check of the
    // package and the pair files.
    bundleDownloadStarted = bundleDownload = true;
    bundleProgress = 100;
    xmlDownloadComplete = datDownloadComplete = true;
}

engine::Routine AppManager2::PairDownload(int i, bool dat) {
    myxmlParser* parser = xmlParser.get();
    const std::vector<std::string>* paths = parser ? (dat ? &parser->datPath : &parser->xmlPath) : nullptr;
    const std::string address = paths && i < int(paths->size()) ? (*paths)[std::size_t(i)] : std::string();
    // These refer to the member lists, not to their elements, so they stay valid when a list is
    // assigned anew while this routine waits. The length may have changed by then, which is why
    // each write checks the index again.
    std::vector<bool>& done = dat ? datDownload : xmlDownload;
    std::vector<float>& progress = dat ? datProgress : xmlProgress;
    bool& started = dat ? datDownloadStarted : xmlDownloadStarted;
    auto mark = [&] {
        if (i < int(done.size())) done[std::size_t(i)] = true;
        if (i < int(progress.size())) progress[std::size_t(i)] = 1;
    };
    // A missing address counts as a finished download, or the pair count would never be reached.
    // No file is written, and PairFilesPresent skips such an entry in the same way.
    if (address.empty()) {
        started = true;
        mark();
        if (dat) engine::Log::Info("datDownloadComplete");
        co_await engine::EndOfFrame{};
        co_return;
    }
    const std::string url = content::ResolveUrl(Defines::globalURL, address);
    // Copied before the first wait, so the file is named after the product the download began for
    // even if the shared name changes meanwhile.
    const std::string product = Product();
    for (;;) {
        auto request = engine::WebRequest::Get(url);
        request->Send(engine().net());
        started = true;
        while (!request->IsDone()) {
            if (i < int(progress.size())) progress[std::size_t(i)] = request->DownloadProgress();
            co_await engine::NextFrame{};
        }
        if (request->Result() == engine::WebResult::Success) {
            const fs::path file = fs::path(ContentFolder()) / PairFile(product, i, dat);
            co_await engine::EndOfFrame{};
            // Replaced in one step: a failed write leaves the previous pair file as it was.
            if (engine::Paths::EnsureFolder(file.parent_path()) &&
                engine::WriteFileAtomic(file, request->Text())) {
                co_await engine::EndOfFrame{};
                pairFailure_.clear();
                mark();
                engine::Log::Infof("{} pair:{} Downloaded xmlDownload[{}] {}", dat ? "DAT" : "XML", i + 1, i,
                                   i < int(xmlDownload.size()) && xmlDownload[std::size_t(i)]);
                co_return;
            }
        } else {
            engine::Log::Info(std::string(dat ? "wwwDAT.error " : "wwwXML.error ") + request->Error() + " (" +
                              request->url() + ")");
            // Kept apart from failure_ because a pair error is temporary: a later success clears
            // it.
            pairFailure_ = content::FailureTerm(request->Error());
            ShowStatus();
        }
        // Unlimited attempts, but not back to back: the store gets a second between them.
        co_await engine::Seconds{1.0f};
    }
}

// Completion is polled here rather than signalled by the routines. The flags are only raised in
// this method; lowering them is left to Reset and ReProcess.
void AppManager2::Update() {
    myxmlParser* parser = xmlParser.get();
    if (bundleDownloadStarted && xmlDownloadStarted && datDownloadStarted) {
        if (parser && parser->totalPairs != 0) {
            if (CheckForDownloadComplete(xmlDownload)) xmlDownloadComplete = true;
            if (CheckForDownloadComplete(datDownload)) datDownloadComplete = true;
            xmlTotalProgress = std::accumulate(xmlProgress.begin(), xmlProgress.end(), 0.0f);
            datTotalProgress = std::accumulate(datProgress.begin(), datProgress.end(), 0.0f);
        }
        // Without pairs the divisor is 1, which avoids a division by zero.
        const float n = float(DownloadOnClick::noOfPairs == 0 ? 1 : DownloadOnClick::noOfPairs);
        // The package weighs 48 parts of 50 and the .xml and .dat files one part each. With
        // bundleProgress 0.5, two pairs, an .xml total of 1 and a .dat total of 0, this is (24 +
        // 0.5 + 0) * 2 = 49. The cap holds the display at 99, also when a cached package sets
        // bundleProgress to 100.
        downloadProgress = std::min(
            99.0f, (bundleProgress * 48.0f + xmlTotalProgress / n + datTotalProgress / n) * 100.0f / 50.0f);
        ShowStatus();
    }
    // LoadStep sets isLoading first, which keeps later frames from starting it again while the
    // completion flags are still up.
    if (bundleDownload && xmlDownloadComplete && datDownloadComplete && !isLoading) StartRoutine(LoadStep());
}

// Goes through all pairs instead of stopping at the first gap, so that each missing file can be
// logged. With no pairs the answer is true. A file system error counts as a missing file, because
// the error code form of exists does not throw.
bool AppManager2::PairFilesPresent(bool log) const {
    bool present = true;
    std::error_code ec;
    const myxmlParser* parser = xmlParser.get();
    for (int i = 0; i < DownloadOnClick::noOfPairs; ++i) {
        for (bool dat : {false, true}) {
            // A pair file the index gives no address for is never written, so it is not looked for.
            const std::vector<std::string>* paths =
                parser ? (dat ? &parser->datPath : &parser->xmlPath) : nullptr;
            if (paths && i < int(paths->size()) && (*paths)[std::size_t(i)].empty()) continue;
            if (fs::exists(fs::path(ContentFolder()) / PairFile(Product(), i, dat), ec)) continue;
            if (log) engine::Log::Info(dat ? "DAT not cached" : "XML not cached");
            present = false;
        }
    }
    return present;
}

engine::Routine AppManager2::LoadStep() {
    isLoading = true;
    engine::Log::Infof("Cached? {}", cached);
    auto& prefs = engine().prefs();
    const std::string product = Product();
    myxmlParser* parser = xmlParser.get();
    // Fresh downloads are recorded under keys that begin with the product name, which is what
    // RestoreFromCache reads when offline. This happens before the files are checked, so a failed
    // check has to delete the version again further down.
    if (!cached && parser) {
        engine::Log::Info("!cached");
        prefs.SetInt(PrefSpace::App, product + "Version", parser->dataVersion);
        prefs.SetInt(PrefSpace::App, product + "NoOfPairs", parser->totalPairs);
        prefs.SetString(PrefSpace::App, product + "ARcontent", parser->arContentPath);
        for (std::size_t i = 0; i < parser->imgSize.size(); ++i) {
            prefs.SetInt(PrefSpace::App, product + "imgSize" + std::to_string(i), parser->imgSize[i]);
            engine::Log::Infof("imgSize: {}imgSize{}= {}", product, i, parser->imgSize[i]);
        }
        DownloadOnClick::s_DOCcontentType = parser->s_contentType;
        engine::Log::Infof("SETINT Total pairs {}", parser->totalPairs);
        cached = true;
    }

    // An empty recorded address means the product has no package, and then only the pair files
    // decide.
    const bool hasPackage = !prefs.GetString(PrefSpace::App, product + "ARcontent").empty();
    bool ok = true;
    if (hasPackage && !engine::DownloadCache::IsVersionCached(PackageAddress(), versionInUse_)) {
        engine::Log::Info("Bundle not cached");
        ok = false;
    }
    if (!PairFilesPresent(true)) ok = false;

    if (ok) {
        if (parser) DownloadOnClick::s_DOCcontentType = parser->s_contentType;
        // A repaired fetch (the version was forgotten on the way) is recorded again, so it restores offline.
        if (!prefs.HasKey(PrefSpace::App, product + "Version"))
            prefs.SetInt(PrefSpace::App, product + "Version", versionInUse_);
        for (auto& o : DisableOnLoad)
            if (o) o->SetActive(false);
        for (auto& o : EnableOnLoad)
            if (o) o->SetActive(true);
        // isLoading stays true on this path, so Update cannot start a second LoadStep during the
        // pause.
        co_await engine::Seconds{1.0f};
        engine().scenes().LoadScene(kNextScene);
        co_return;
    }
    // There is no wait between clearing isLoading and Reset. Update therefore cannot see isLoading
    // false with the old completion flags still up, which would start LoadStep again at once.
    prefs.DeleteKey(PrefSpace::App, product + "Version");
    cached = false;
    isLoading = false;
    Reset();
    co_await engine::EndOfFrame{};
    while (isResetting) co_await engine::NextFrame{};
    co_await ReProcess();
}

engine::Routine AppManager2::ReProcess() {
    myxmlParser* parser = xmlParser.get();
    const int totalPairs = parser ? parser->totalPairs : 0;
    const int dataVersion = parser ? parser->dataVersion : versionInUse_;
    // Reset may have set the shared count to zero, so it is taken from the index reader again
    // before any pair check uses it.
    DownloadOnClick::noOfPairs = totalPairs;
    const bool packageCached = engine::DownloadCache::IsVersionCached(PackageAddress(), dataVersion);
    engine::Log::Info("processing " + PackageAddress());
    engine::Log::Info(parser ? parser->arContentPath : std::string());
    engine::Log::Infof("isversioncached {}", packageCached);
    if (totalPairs == 0)
        xmlDownloadStarted = datDownloadStarted = xmlDownloadComplete = datDownloadComplete = true;
    if (!packageCached) {
        engine::Log::Info("DownloadData");
        co_return;
    }
    // Set before DownloadAndCache, which would otherwise go to PackageDownload. It also makes the
    // next LoadStep skip the full recording and write back only the deleted version.
    cached = true;
    versionInUse_ = dataVersion;
    auto& prefs = engine().prefs();
    engine::Log::Info("Version exists");
    engine::Log::Infof("DataVersion: {}", dataVersion);
    engine::Log::Infof("DataVersion local: {}", prefs.GetInt(PrefSpace::App, Product() + "Version"));
    engine::Log::Info("DownloadCache");
    co_await DownloadAndCache(prefs.GetString(PrefSpace::App, Product() + "ARcontent"), dataVersion);
    if (totalPairs == 0 || PairFilesPresent(false)) {
        xmlDownloadComplete = datDownloadComplete = true;
        co_return;
    }
    // The package is here but pair files are not: fetch them again, once, rather than check the same gap
    // forever.
    if (++repairs_ > 1) {
        engine::Log::Error("The pair files of " + Product() + " could not be stored; the fetch stops");
        co_return;
    }
    engine::Log::Info("Pair files are missing; downloading them again");
    // DownloadAndCache has just raised both flags. They are lowered again so that Update waits for
    // the new pair downloads, while the package still counts as complete.
    xmlDownloadComplete = datDownloadComplete = false;
    xmlDownload.assign(std::size_t(totalPairs), false);
    datDownload.assign(std::size_t(totalPairs), false);
    xmlProgress.assign(std::size_t(totalPairs), 0.0f);
    datProgress.assign(std::size_t(totalPairs), 0.0f);
    StartPairDownloads();
}

void AppManager2::ConnectionStatus(std::string status) {
    engine::Log::Info("Connection status: " + status);
    // The status is only logged when the object is already hidden; otherwise the object stays for
    // two more seconds and then hides itself.
    if (object().activeInHierarchy()) StartRoutine(DeactivateAfter(2.0f));
}

engine::Routine AppManager2::DeactivateAfter(float seconds) {
    co_await engine::Seconds{seconds};
    object().SetActive(false);
}

// Stopping the routines is what ends the pair downloads, whose retry loops have no limit of their
// own. The index reader is switched off along with this object.
void AppManager2::Cancel() {
    Reset();
    StopAllRoutines();
    object().SetActive(false);
    if (myxmlParser* parser = xmlParser.get()) parser->object().SetActive(false);
}

// Affects more than the current product: the download cache is cleared and every regular file
// directly in the content folder is deleted, while subfolders are left. The recorded preferences
// stay, but RestoreFromCache asks the cache before it relies on them.
void AppManager2::ClearData() {
    cached = false;
    engine::DownloadCache::ClearCache();
    std::error_code ec;
    fs::directory_iterator it(ContentFolder(), ec);
    if (ec) {
        engine::Log::Info("Error: " + ec.message());
    } else {
        for (const auto& entry : it) {
            if (!entry.is_regular_file(ec)) continue;
            engine::Log::Info("Deleting " + entry.path().string());
            fs::remove(entry.path(), ec);
            // A file that cannot be deleted is logged and the loop goes on with the next one.
            if (ec) engine::Log::Errorf("Could not delete {}: {}", entry.path().string(), ec.message());
        }
    }
    engine::Log::Info("DisplayClearComplete");
    if (object().activeInHierarchy()) StartRoutine(FinishClearing());
}

engine::Routine AppManager2::FinishClearing() {
    co_await engine::Seconds{1.0f};
    // This also stops the routine it is called from, so it has to remain the last step. Downloads
    // still running on this component end here too.
    StopAllRoutines();
}
