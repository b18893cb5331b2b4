// A product's content fetched in one piece through the Non-Dlc-Scene: the content index, the versioned
// package in the download cache, the dataset pairs under "/content/", the stored keys, "loading_generic";
// the cache used offline and on later runs, and an index or pair file that fails for a while.
#include <atomic>
#include <mutex>

#include "content/AppManager2.h"
#include "engine/net/DownloadCache.h"
#include "tests/content/ContentAppFixture.h"

namespace contentapp {
namespace {

using engine::PrefSpace;
using Status = platform::ReachabilityVerifier::Status;

// Serves the store folder, failing a path with 500 as often as asked first.
struct FlakyStore {
    Loopback server;
    fs::path root;
    // Guards both maps: the HTTP handler runs on the server's own threads while the test body
    // calls Fail and Requests.
    std::mutex mutex;
    // A path that was not set up gets a zero entry on first lookup through operator[], so it is
    // served normally.
    std::map<std::string, int> failures;  // path → failures still to give
    std::map<std::string, int> requests;  // path → requests seen

    void Start(const fs::path& folder) {
        root = folder;
        // The handler keeps a pointer to this struct, so the struct has to stay in place while the
        // server runs.
        server.http.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            // Dropping the leading slash turns "/data/data.xml" into "data/data.xml", the key Fail
            // and Requests use. It also keeps the join below relative: an absolute right-hand side
            // would replace root.
            const std::string path = req.path.substr(1);
            {
                std::lock_guard lock(mutex);
                // Counted before the failure check, so refused requests are included. After
                // Fail(path, 2) the third request is the first to succeed, and Requests(path) is
                // then 3.
                ++requests[path];
                if (failures[path] > 0) {
                    --failures[path];
                    res.status = 500;
                    return;
                }
            }
            // Read afresh for each request, outside the lock, so a file changed in the folder is
            // served as it now stands. A missing file gives 404, distinct from the 500 of an
            // arranged failure.
            auto body = engine::ReadFile(root / path);
            if (!body) {
                res.status = 404;
                return;
            }
            res.set_content(*body, "application/octet-stream");
        });
        server.Start();
    }
    int Requests(const std::string& path) {
        std::lock_guard lock(mutex);
        return requests[path];
    }
    // Replaces the number of failures still to give, it does not add to it.
    void Fail(const std::string& path, int times) {
        std::lock_guard lock(mutex);
        failures[path] = times;
    }
};

class ProductPackageTest : public ContentAppTest {
  protected:
    // The scene, with its connectivity checker answered before a fetch asks it.
    void OpenScene(platform::ConnectionKind kind = platform::ConnectionKind::LocalArea) {
        // The scene has to be started first, because the checker is a component of one of its
        // objects.
        StartOn("Non-Dlc-Scene");
        auto* checker = Get<InternetChecker>("ScriptsContainer");
        checker->SetNetworkInfo(std::make_unique<platform::FixedNetworkInfo>(kind));
        // Without a connection there is no Verified status to wait for, so the scene is handed
        // back at once.
        if (kind == platform::ConnectionKind::None) return;
        // A failed ASSERT leaves just this helper, not the calling test, and compiles here because
        // the helper returns void.
        ASSERT_TRUE(PumpUntil([&] { return checker->verifier().status() == Status::Verified; }));
    }
    // Starts the fetch and returns. The caller then pumps frames until the scene changes or a
    // message appears, so OpenScene or StartOn must have run before.
    void Fetch(const std::string& product) { Get<DownloadOnClick>("Canvas/Products")->FetchProduct(product); }
    // Uses a server of the test's own as the whole store.
    void UseStore(const std::string& url) {
        // The setting is written before Defines reads the settings again, so that read meets the
        // new address.
        engine::Settings::Instance().Set("store.url", url);
        Defines::ReadSettings();
    }
    std::string PackageUrl(const std::string& product) {
        // Together with a version number this address is the key for asking the download cache
        // about a package, as in IsVersionCached(PackageUrl("qw_dinosaurs"), 2).
        return engine::Settings::Instance().StoreUrl() + "data/android_" + product + ".data";
    }
    void EditIndex(const std::string& from, const std::string& to) {
        std::string index = engine::ReadFile(storeRoot / "data/data.xml").value();
        auto at = index.find(from);
        // Checked before the replace: a pattern that no longer occurs in the index should fail
        // here with its text, since replacing at npos would throw. The first occurrence alone is
        // changed.
        ASSERT_NE(at, std::string::npos) << from;
        index.replace(at, from.size(), to);
        WriteFile(storeRoot / "data/data.xml", index);
    }
    fs::path Content() const { return Data() / "content"; }
};

TEST_F(ProductPackageTest, TheIndexThePackageAndThePairsArriveAndTheNextSceneLoads) {
    OpenScene();
    Fetch("qw_dinosaurs");
    ASSERT_TRUE(PumpUntil([&] { return SceneIs("loading_generic"); }));

    // The first pair takes the bare product name and the second gets "-1", its index. The expected
    // list is in byte order, where "-" comes before ".".
    EXPECT_EQ(FilesUnder(Content()), (std::vector<std::string>{"qw_dinosaurs-1.dat", "qw_dinosaurs-1.xml",
                                                               "qw_dinosaurs.dat", "qw_dinosaurs.xml"}));
    // One .xml of the first pair and one .dat of the second are compared byte for byte with the
    // store, which would reveal swapped pairs or swapped file kinds.
    for (const char* name : {"qw_dinosaurs.xml", "qw_dinosaurs-1.dat"})
        EXPECT_EQ(engine::ReadFile(Content() / name), engine::ReadFile(storeRoot / "data/pairs" / name))
            << name;
    // The cached package and the stored key must agree on the version, because later runs decide
    // from both whether a download is needed.
    EXPECT_TRUE(engine::DownloadCache::IsVersionCached(PackageUrl("qw_dinosaurs"), 2));
    EXPECT_EQ(Prefs().GetInt(PrefSpace::App, "qw_dinosaursVersion"), 2);
    EXPECT_EQ(Prefs().GetInt(PrefSpace::App, "qw_dinosaursNoOfPairs"), 2);
    EXPECT_EQ(Prefs().GetString(PrefSpace::App, "qw_dinosaursARcontent"), "data/android_qw_dinosaurs.data");
    // Image sizes are stored under the product name, "imgSize" and the pair's index, so the two
    // pairs give "imgSize0" and "imgSize1".
    EXPECT_EQ(Prefs().GetInt(PrefSpace::App, "qw_dinosaursimgSize0"), 256);
    EXPECT_EQ(Prefs().GetInt(PrefSpace::App, "qw_dinosaursimgSize1"), 512);
    EXPECT_EQ(Prefs().GetString(PrefSpace::App, "currentProduct"), "qw_dinosaurs");
    EXPECT_EQ(DownloadOnClick::s_DOCcontentType, (std::vector<std::string>{"model", "model"}));
    EXPECT_TRUE(Logged("Bundle Downloaded"));
}

// One verifier serves the app: a tap before its first answer waits for it instead of counting as
// offline, and the next scene knows the answer from its first frame.
TEST_F(ProductPackageTest, ATapBeforeTheFirstProbeWaitsAndTheAnswerOutlivesTheScene) {
    // The scene is started directly because OpenScene would wait for the verifier's answer, and
    // this test needs the tap to come before it.
    StartOn("Non-Dlc-Scene");
    auto* checker = Get<InternetChecker>("ScriptsContainer");
    checker->SetNetworkInfo(
        std::make_unique<platform::FixedNetworkInfo>(platform::ConnectionKind::LocalArea));
    // A precondition: if the answer were already there, the fetch below would succeed without any
    // waiting and prove nothing.
    ASSERT_TRUE(checker->AnswerPending());
    Fetch("qw_dinosaurs");
    ASSERT_TRUE(PumpUntil([&] { return SceneIs("loading_generic"); }));
    EXPECT_TRUE(Logged("Bundle Downloaded"));

    e().scenes().LoadScene("Non-Dlc-Scene");
    e().Frame();
    // The scene was loaded anew, so the checker is looked up again; the earlier pointer belonged
    // to the previous scene's object.
    checker = Get<InternetChecker>("ScriptsContainer");
    checker->SetNetworkInfo(
        std::make_unique<platform::FixedNetworkInfo>(platform::ConnectionKind::LocalArea));
    // No frames are pumped between giving the new checker its network and this question, so the
    // answer can only come from the verifier kept across scenes.
    EXPECT_FALSE(checker->AnswerPending());
    EXPECT_EQ(checker->CheckStatus(), "Wifi");
}

// The screen shows the fetch's progress while it runs, and why it failed when it does.
TEST_F(ProductPackageTest, TheScreenShowsTheProgressAndWhyAFetchFailed) {
    OpenScene();
    Fetch("qw_dinosaurs");
    std::vector<std::string> shown;
    // The status text is sampled at each poll. The scene test comes first because "Canvas/Status"
    // belongs to the scene being left.
    ASSERT_TRUE(PumpUntil([&] {
        if (SceneIs("loading_generic")) return true;
        shown.push_back(TextOf("Canvas/Status"));
        return false;
    }));
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Downloading content... 0%"), shown.end());
    // A second reading other than 0% shows that the figure moves. Its exact value depends on
    // timing, so none is named.
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const std::string& t) {
        return t.starts_with("Downloading content... ") && t != "Downloading content... 0%";
    }));

    // Only the package goes; the product's index entry stays, so the failure falls in the package
    // download and not in the lookup.
    fs::remove(storeRoot / "data/android_qw_periodictable.data");
    OpenScene();
    Fetch("qw_periodictable");
    // Settled means that the status has some text and no longer reports a download. An empty
    // status counts as not settled yet.
    auto settled = [&] {
        const std::string t = TextOf("Canvas/Status");
        return !t.empty() && !t.starts_with("Downloading");
    };
    ASSERT_TRUE(PumpUntil(settled));
    EXPECT_EQ(TextOf("Canvas/Status"),
              "The store could not give this content just now. Please try again later.");
    EXPECT_TRUE(LoggedError(PackageUrl("qw_periodictable") + ": "));
    // Half a second more, to show that the failed fetch does not move on to the next scene late.
    Pump(30);
    EXPECT_TRUE(SceneIs("Non-Dlc-Scene"));

    // Renaming the entry leaves no product called qw_dinosaurs. Its package is already cached from
    // the first fetch, yet the fetch must still fail without an index entry.
    EditIndex("<Product name=\"qw_dinosaurs\">", "<Product name=\"qw_other\">");
    // The parsed index is kept for the whole run, so without this the renamed entry would go
    // unseen.
    myxmlParser::ForgetDocument();
    OpenScene();
    Fetch("qw_dinosaurs");
    ASSERT_TRUE(PumpUntil(settled));
    EXPECT_EQ(TextOf("Canvas/Status"),
              "The store could not give this content just now. Please try again later.");
}

TEST_F(ProductPackageTest, ALaterRunTakesThePackageFromTheCacheAndOfflineRestoresIt) {
    OpenScene();
    Fetch("qw_dinosaurs");
    ASSERT_TRUE(PumpUntil([&] { return SceneIs("loading_generic"); }));

    // Moves the start of the log search past the first fetch, whose own download messages would
    // otherwise be found by the check below.
    logFrom = engine::Log::NextSequence();
    OpenScene();
    Fetch("qw_dinosaurs");
    ASSERT_TRUE(PumpUntil([&] { return SceneIs("loading_generic"); }));
    EXPECT_FALSE(Logged("Package: ")) << "the cached version is not downloaded again";

    // No network at all: the store is gone too.
    store.Stop();
    logFrom = engine::Log::NextSequence();
    OpenScene(platform::ConnectionKind::None);
    Fetch("qw_dinosaurs");
    ASSERT_TRUE(PumpUntil([&] { return SceneIs("loading_generic"); }));
    EXPECT_TRUE(Logged("Error in connection, restoring previous data"));
    EXPECT_EQ(Prefs().GetInt(PrefSpace::App, "qw_dinosaursVersion"), 2) << "the restored version is kept";
}

TEST_F(ProductPackageTest, OfflineWithAPairFileGoneTheVersionIsForgottenUntilAFetchRepairsIt) {
    OpenScene();
    Fetch("qw_dinosaurs");
    ASSERT_TRUE(PumpUntil([&] { return SceneIs("loading_generic"); }));
    // The package and the stored version stay in place, so the product looks complete until its
    // pair files are checked.
    fs::remove(Content() / "qw_dinosaurs-1.dat");

    logFrom = engine::Log::NextSequence();
    OpenScene(platform::ConnectionKind::None);
    Fetch("qw_dinosaurs");
    ASSERT_TRUE(PumpUntil([&] { return Logged("DAT not cached"); }));
    // Two seconds in which a restore that carried on regardless would have reached the next scene.
    Pump(120);
    EXPECT_TRUE(SceneIs("Non-Dlc-Scene"));
    // With the version key gone the product no longer counts as installed, and the online fetch
    // below brings the missing file back.
    EXPECT_FALSE(Prefs().HasKey(PrefSpace::App, "qw_dinosaursVersion"));

    OpenScene();
    Fetch("qw_dinosaurs");
    ASSERT_TRUE(PumpUntil([&] { return SceneIs("loading_generic"); }));
    EXPECT_TRUE(fs::exists(Content() / "qw_dinosaurs-1.dat"));
    EXPECT_EQ(Prefs().GetInt(PrefSpace::App, "qw_dinosaursVersion"), 2);
}

TEST_F(ProductPackageTest, ThreePairsAreNamedByIndexAndTheEntryNameMatchesExactly) {
    // QW_THREE is placed first and has version 7, so a lookup that ignored case would stop there
    // and store 7 instead of 3.
    EditIndex("  </ButtonsData>", R"(    <Product name="QW_THREE">
      <ARContent_Android>data/android_tandrel.data</ARContent_Android>
      <Version>7</Version>
      <sceneType>other</sceneType>
    </Product>
    <Product name="qw_three">
      <ARContent_Android>data/android_qw_three.data</ARContent_Android>
      <Version>3</Version>
      <sceneType>ar</sceneType>
      <Pair><XMLdata>data/pairs/tandrel.xml</XMLdata><DATdata>data/pairs/tandrel.dat</DATdata><imgSize>1</imgSize><ContentType>a</ContentType></Pair>
      <Pair><XMLdata>data/pairs/tandrel.xml</XMLdata><DATdata>data/pairs/tandrel.dat</DATdata><imgSize>2</imgSize><ContentType>b</ContentType></Pair>
      <Pair><XMLdata>data/pairs/tandrel.xml</XMLdata><DATdata></DATdata><imgSize>3</imgSize><ContentType>c</ContentType></Pair>
    </Product>
  </ButtonsData>)");
    // The package is looked up under the product's own name.
    fs::copy_file(storeRoot / "data/android_tandrel.data", storeRoot / "data/android_qw_three.data");
    OpenScene();
    Fetch("qw_three");
    ASSERT_TRUE(PumpUntil([&] { return SceneIs("loading_generic"); }));
    // The third pair has no .dat address: it counts as done and nothing is written for it.
    EXPECT_EQ(FilesUnder(Content()),
              (std::vector<std::string>{"qw_three-1.dat", "qw_three-1.xml", "qw_three-2.xml", "qw_three.dat",
                                        "qw_three.xml"}));
    EXPECT_EQ(Prefs().GetInt(PrefSpace::App, "qw_threeVersion"), 3) << "QW_THREE is another product";
    // The third pair has index 2 and image size 3. Its size is stored even though it has no .dat
    // file.
    EXPECT_EQ(Prefs().GetInt(PrefSpace::App, "qw_threeimgSize2"), 3);
}

TEST_F(ProductPackageTest, AProductWithoutPairsCompletesOnceItsPackageIsCached) {
    OpenScene();
    Fetch("qw_periodictable");
    ASSERT_TRUE(PumpUntil([&] { return SceneIs("loading_generic"); }));
    EXPECT_TRUE(engine::DownloadCache::IsVersionCached(PackageUrl("qw_periodictable"), 1));
    // With no pairs the cached package is the last thing to wait for, so the scene changes without
    // anything written under content.
    EXPECT_EQ(Prefs().GetInt(PrefSpace::App, "qw_periodictableNoOfPairs"), 0);
    EXPECT_TRUE(FilesUnder(Content()).empty());
}

TEST_F(ProductPackageTest, ASecondReadInTheSameRunUsesTheIndexReadFirst) {
    OpenScene();
    Fetch("qw_dinosaurs");
    ASSERT_TRUE(PumpUntil([&] { return SceneIs("loading_generic"); }));
    // The store now offers version 9, but the document is not forgotten, so the second fetch still
    // works from version 2.
    EditIndex("<Version>2</Version>", "<Version>9</Version>");

    OpenScene();
    Fetch("qw_dinosaurs");
    ASSERT_TRUE(PumpUntil([&] { return SceneIs("loading_generic"); }));
    EXPECT_EQ(Prefs().GetInt(PrefSpace::App, "qw_dinosaursVersion"), 2);
    EXPECT_FALSE(engine::DownloadCache::IsVersionCached(PackageUrl("qw_dinosaurs"), 9));
}

TEST_F(ProductPackageTest, TheOverallProgressWeighsThePackage96PerCent) {
    Start();
    engine::SceneObject* reader = e().CreateObject("Reader");
    // The parser serves here as a holder of the pair count, on an object switched off before the
    // component is added. The manager is driven by direct calls to Update.
    reader->SetActive(false);
    auto* parser = reader->AddComponent<myxmlParser>();
    // Set to the same count as noOfPairs below and the length of the four vectors, so that the
    // manager sees one consistent product of four pairs.
    parser->totalPairs = 4;
    auto* manager = e().CreateObject("Manager")->AddComponent<AppManager2>();
    manager->xmlParser = parser;
    DownloadOnClick::noOfPairs = 4;
    manager->bundleDownloadStarted = manager->xmlDownloadStarted = manager->datDownloadStarted = true;
    manager->bundleProgress = 0.5f;
    // Two of four pairs are finished in both lists, which makes each list half done.
    manager->xmlDownload = {true, true, false, false};
    manager->datDownload = {true, true, false, false};
    manager->xmlProgress = {1, 1, 0, 0};
    manager->datProgress = {1, 1, 0, 0};
    manager->Update();
    // Package 24, .xml 0.5 and .dat 0.5 make 25, doubled to 50. At full progress the package gives
    // 96 points and each list of pair files 2.
    EXPECT_FLOAT_EQ(manager->downloadProgress, 50.0f);  // (0.5 × 48 + 2 / 4 + 2 / 4) × 2
    EXPECT_FALSE(manager->xmlDownloadComplete);

    // Put through the formula as a fraction, 100 would give (100 × 48 + 1) × 2 = 9602. The
    // expected reading is 99, short of complete while two pairs are open.
    manager->bundleProgress = 100;  // taken from the cache
    manager->Update();
    EXPECT_FLOAT_EQ(manager->downloadProgress, 99.0f);
}

TEST_F(ProductPackageTest, ABrokenIndexEntryEndsTheReadWithItsError) {
    struct Case {
        const char* from;
        const char* to;
        const char* error;
    } cases[] = {
        {"<Version>2</Version>", "", "<Version> is missing"},
        {"<imgSize>256</imgSize>", "<imgSize>big</imgSize>", "not a whole number"},
        {"<DataCollection>", "<DataCollection><unclosed>", "is not XML"},
    };
    // Each case starts from this copy, so the damage of one case does not carry over into the
    // next.
    const std::string original = engine::ReadFile(storeRoot / "data/data.xml").value();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        WriteFile(storeRoot / "data/data.xml", original);
        EditIndex(c.from, c.to);
        myxmlParser::ForgetDocument();
        logFrom = engine::Log::NextSequence();
        OpenScene();
        Fetch("qw_dinosaurs");
        // The error is matched by a fragment of its text. The half second that follows gives a
        // read that did not stop time to show itself.
        ASSERT_TRUE(PumpUntil([&] { return LoggedError(c.error); }));
        Pump(30);
        auto* parser = Object("Reader")->GetComponent<myxmlParser>();
        // A switched-off reader object marks the end of the read. The empty path and zero pairs
        // below show that nothing from the broken entry was handed on.
        EXPECT_FALSE(parser->object().activeSelf());
        EXPECT_TRUE(parser->arContentPath.empty());
        EXPECT_EQ(parser->totalPairs, 0);
        EXPECT_FALSE(fs::exists(Content() / "qw_dinosaurs.xml"));
    }
}

TEST_F(ProductPackageTest, AnIndexWithADocumentTypeExpandsNoEntity) {
    WriteFile(storeRoot / "secret.txt", "the secret");
    // Declares an external entity that points at a local file. Expanding it would put that file's
    // text in place of the reference.
    EditIndex("<DataCollection>", "<!DOCTYPE DataCollection [<!ENTITY leak SYSTEM \"" +
                                      (storeRoot / "secret.txt").string() + "\">]>\n<DataCollection>");
    // The scene type is a plain text field the parser exposes, so it shows directly what became of
    // the reference.
    EditIndex("<sceneType>ar</sceneType>", "<sceneType>&leak;</sceneType>");
    OpenScene();
    Fetch("qw_dinosaurs");
    std::string sceneType;
    ASSERT_TRUE(PumpUntil([&] {
        if (SceneIs("loading_generic")) return true;
        // The value is copied while the reader still exists, because the object goes away with the
        // scene when the fetch completes.
        if (auto* reader = Object("Reader"); reader && !reader->GetComponent<myxmlParser>()->sceneType.empty())
            sceneType = reader->GetComponent<myxmlParser>()->sceneType;
        return false;
    }));
    EXPECT_EQ(sceneType, "&leak;") << "an entity of a document type is left as written";
    EXPECT_EQ(FilesUnder(Content()).size(), 4u);
}

TEST_F(ProductPackageTest, IndexAndPairFailuresAreRetriedASecondApart) {
    FlakyStore flaky;
    flaky.Start(storeRoot);
    UseStore(flaky.server.Url("/"));
    flaky.Fail("data/data.xml", 2);
    flaky.Fail("data/pairs/qw_dinosaurs.dat", 2);
    OpenScene();
    // Engine time, not wall-clock time, since the retry waits are measured in frames pumped by the
    // test.
    const double begin = e().time().time;
    Fetch("qw_dinosaurs");
    // Waits until the first refusal has been both counted by the server and logged by the client,
    // so the pause below starts within the retry wait.
    ASSERT_TRUE(PumpUntil([&] { return flaky.Requests("data/data.xml") == 1 && LoggedError("500"); }));
    Pump(45);  // three quarters of a second
    EXPECT_EQ(flaky.Requests("data/data.xml"), 1) << "the index is not asked for again at once";
    ASSERT_TRUE(PumpUntil([&] { return SceneIs("loading_generic"); }));
    // Two refusals and one success make three requests, for the index and again for the pair file.
    EXPECT_EQ(flaky.Requests("data/data.xml"), 3);
    EXPECT_EQ(flaky.Requests("data/pairs/qw_dinosaurs.dat"), 3);
    // Two index waits and two pair waits, one after the other, plus the read's own closing second.
    EXPECT_GE(e().time().time - begin, 4.0);
}

TEST_F(ProductPackageTest, AnIndexThatNeverAnswersIsTriedElevenTimes) {
    FlakyStore flaky;
    flaky.Start(storeRoot);
    UseStore(flaky.server.Url("/"));
    // Far more failures than there are attempts, so the index never becomes readable during the
    // test.
    flaky.Fail("data/data.xml", 1000);
    OpenScene();
    Fetch("qw_dinosaurs");
    auto* parser = Object("Reader")->GetComponent<myxmlParser>();
    // Eleven attempts have ten one-second waits between them, hence the limit of 30 passed here.
    // The reader must also be switched off, which shows that it gave up.
    ASSERT_TRUE(PumpUntil(
        [&] { return flaky.Requests("data/data.xml") == 11 && !parser->object().activeSelf(); }, 30));
    // Two and a half seconds, longer than one retry wait, so a twelfth request would have been
    // counted.
    Pump(150);
    EXPECT_EQ(flaky.Requests("data/data.xml"), 11);
    EXPECT_TRUE(parser->arContentPath.empty());
    EXPECT_TRUE(SceneIs("Non-Dlc-Scene"));
}

}  // namespace
}  // namespace contentapp
