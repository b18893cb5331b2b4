// Fetching question files: from a real server on loopback and from file://, the fall-back to the copy
// kept from the last good fetch, the error panel, and files that are refused.
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/storage/Files.h"
#include "quiz/trivia/Category.h"
#include "quiz/trivia/QuestionFile.h"
#include "quiz/trivia/ZelDynamicXML.h"
#include "quiz/trivia/ZelGameControllerBase.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/quiz/QuizFixture.h"

namespace quiztest {
namespace {

using namespace Zelvora;
using platform::testing::ClosedPort;
using platform::testing::LoopbackServer;

// Two records that can both be played: each has a right answer and a time above zero. The second
// leaves out the Bonus, which is allowed.
const char* const kFile =
    "<data-set><record><Question>From the file</Question><Answers><Answer1 correct=\"true\">yes</Answer1>"
    "</Answers><Bonus>5</Bonus><Time>10</Time></record><record><Question>Second</Question><Answers>"
    "<Answer1 correct=\"true\">ok</Answer1></Answers><Time>10</Time></record></data-set>";

// A file of one question the game can play.
std::string Record(const std::string& question) {
    return "<data-set><record><Question>" + question +
           "</Question><Answers><Answer1 "
           "correct=\"true\">a</Answer1></Answers><Time>9</Time></record></data-set>";
}

// Each test gets its own server, a scene whose game already holds the question "Old one", and a
// path for the kept copy. A test usually prepares the copy, calls Open() and then Fetch(), and
// compares the questions in the game and the file on disk with what it expects. "Old one" still
// being there means that the fetch changed nothing in the game.
class QuestionFetch : public QuizTest {
  public:
    void SetUp() override {
        QuizTest::SetUp();
        testScenes["QuizFetch"] = R"({"objects": [
          {"name": "GameController", "tag": "GameController", "components": [
            {"type": "ZelGameController", "startCanvas": "Canvas/Start", "players": [{"name": "Ann"}],
             "questions": [{"question": "Old one", "time": 100,
                            "answers": [{"answer": "a", "isCorrect": true}]}]}]},
          {"name": "Loader", "components": [{"type": "ZelDynamicXML", "xmlLoadErrorCanvas": "Canvas/Error"}]},
          {"name": "Canvas", "children": [
            {"name": "Start", "active": false},
            {"name": "Error", "active": false, "children": [
              {"name": "Text", "components": [{"type": "Text", "text": ""}]}]}]}]})";
        server.http.Get("/quiz.xml", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(kFile, "application/xml");
        });
        server.http.Get("/broken.xml", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<data-set><record>", "application/xml");
        });
        // Served only once the test lets it go: a file that comes while the game is already playing.
        server.http.Get("/slow.xml", [this](const httplib::Request&, httplib::Response& res) {
            // The handler waits on the condition until the test sets slowGo. Because the flag is
            // checked as part of the wait, a release that comes before the request is not lost,
            // and a stray wake-up does not let the file out early.
            std::unique_lock lock(slowMutex);
            slowReleased.wait(lock, [this] { return slowGo; });
            res.set_content(kFile, "application/xml");
        });
        server.Start();
        // The copy is named after the scene, so the scene name used by the tests and this file
        // name have to change together.
        cachePath = dir / "data" / "QuizFetch.xml";
    }

    // Starts the scene afresh and sets the address, but does not fetch yet, so a test can still
    // adjust the loader. Pointers into the scene from an earlier call should not be used after
    // this one.
    ZelDynamicXML* Open(const std::string& address, AddressType type = AddressType::Online) {
        StartOn("QuizFetch");
        auto* loader = Get<ZelDynamicXML>("Loader");
        loader->xmlAddress = address;
        loader->addressType = type;
        return loader;
    }

    void Fetch(ZelDynamicXML* loader) {
        loader->GetXMLFromAddress(AddressTypeName(loader->addressType));
        // The fetch goes on in the background, so frames are pumped until the loader reports that
        // it is done, whether it succeeded or failed. A failed ASSERT in a helper leaves only the
        // helper, and the test that called it goes on.
        ASSERT_TRUE(PumpUntil([&] { return !loader->fetching(); }));
    }

    std::vector<std::string> QuestionTexts() {
        std::vector<std::string> out;
        for (auto& q : Get<ZelGameController>("GameController")->questions) out.push_back(TextOr(q.question));
        return out;
    }

    void WriteCache(const std::string& text) {
        // The folder of the copy is made first, because a test may write the copy before any game
        // has created it.
        ASSERT_TRUE(engine::Paths::EnsureFolder(cachePath.parent_path()));
        ASSERT_TRUE(engine::WriteFileAtomic(cachePath, text));
    }

    void ReleaseSlow() {
        {
            // The flag is changed under the same mutex the handler waits with, so the change
            // cannot fall between its check and its going to sleep. The lock is given up before
            // the notification so that the woken handler can take it at once. Calling this twice
            // does no harm.
            std::lock_guard lock(slowMutex);
            slowGo = true;
        }
        slowReleased.notify_all();
    }
    void TearDown() override {
        // A test that stops early on a failed ASSERT may never have let the slow file go.
        // Releasing it here, before the rest is taken down, keeps a request from waiting for ever.
        ReleaseSlow();
        QuizTest::TearDown();
    }

    // The mutex, the condition and the flag are used by a handler of the server. They are declared
    // before the server, and members are destroyed in reverse order, so they outlive it.
    std::mutex slowMutex;
    std::condition_variable slowReleased;
    bool slowGo = false;
    LoopbackServer server;
    fs::path cachePath;
};

TEST_F(QuestionFetch, AGoodFetchFillsTheGameAndKeepsACopy) {
    auto* loader = Open(server.Url("/quiz.xml"));
    Fetch(loader);
    EXPECT_EQ(QuestionTexts(), (std::vector<std::string>{"From the file", "Second"}));
    ASSERT_EQ(ZelDynamicXML::questionsFromAddress.size(), 2u);
    EXPECT_FALSE(Shown("Canvas/Error"));
    auto cached = engine::ReadFile(cachePath);
    ASSERT_TRUE(cached);
    // The kept copy is not the downloaded text. It is what the game controller writes with
    // SaveXml() after loading, so it differs from kFile in layout while holding the same
    // questions.
    EXPECT_EQ(*cached, Get<ZelGameController>("GameController")->SaveXml());
    EXPECT_EQ(loader->CachePath(), cachePath.string());
}

// Each failed address, with and without a copy from an earlier game: the panel's line, the questions.
TEST_F(QuestionFetch, AFailedFetchFallsBackToTheCopyOrKeepsTheQuestions) {
    // Nobody listens on this port, so the connection itself fails. No HTTP status exists in that
    // case, which is why the expected line has no number in brackets, unlike the one for the
    // missing file.
    const std::string deadServer = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/quiz.xml";
    struct Case {
        std::string address;
        bool cached;
        std::string panel;
        std::vector<std::string> questions;
    } cases[] = {
        {server.Url("/missing.xml"), true, "Question list can't be found (404)", {"Cached"}},
        {deadServer, true, "Question list can't be found", {"Cached"}},
        {server.Url("/missing.xml"), false, "Question list can't be found (404)\n", {"Old one"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // Each round begins without a copy, since the rounds before it may have left one behind.
        // With an error code passed in, remove() reports trouble there instead of throwing.
        std::error_code ec;
        fs::remove(cachePath, ec);
        if (c.cached) WriteCache(Record("Cached"));
        auto* loader = Open(c.address);
        Fetch(loader);
        EXPECT_EQ(QuestionTexts(), c.questions);
        const std::string panel = TextAt("Canvas/Error/Text");
        if (c.cached) {
            EXPECT_EQ(panel, c.panel);
            EXPECT_FALSE(Shown("Canvas/Error")) << "the copy loaded, so the panel is hidden again";
        } else {
            // Both failures are on the panel, one line each: the address, then the missing copy.
            EXPECT_TRUE(panel.starts_with(c.panel)) << panel;
            // The wording of the second line is left open, but it has to name the file that was
            // looked for.
            EXPECT_NE(panel.find(cachePath.string()), std::string::npos) << panel;
            EXPECT_TRUE(Shown("Canvas/Error"));
            EXPECT_FALSE(fs::exists(cachePath));
        }
    }
}

TEST_F(QuestionFetch, AMalformedFileIsRefusedAndTheCopyIsNotOverwritten) {
    WriteCache(Record("Cached"));
    auto* loader = Open(server.Url("/broken.xml"));
    Fetch(loader);
    // An answer that arrived but cannot be read is treated differently from an address that fails.
    // The game does not switch to the copy here: it keeps "Old one", and the copy is left for
    // later.
    EXPECT_EQ(QuestionTexts(), (std::vector<std::string>{"Old one"}));
    EXPECT_EQ(engine::ReadFile(cachePath), Record("Cached"));
    EXPECT_TRUE(Logged("the question list could not be read, the questions stay as they were"));
}

// Files that hold nothing the game can play are refused like malformed ones: the copy stays, the
// scene's questions play, and the log says why.
TEST_F(QuestionFetch, AFileWithNoPlayableRecordIsRefusedAndTheCopyStays) {
    // The "unplayable" record has a right answer but no Time, which is enough to rule it out. In
    // the last case the byte E9 is not valid where it stands, because the character after it does
    // not continue a UTF-8 sequence. That record also lacks answers and a time, but the complaint
    // expected is the one about the encoding.
    struct Case {
        const char* name;
        std::string body;
        const char* why;
    } cases[] = {
        {"empty", "<data-set/>", "it holds no record"},
        {"html", "<!DOCTYPE html><html><body><h1>Not Found</h1></body></html>", "it holds no record"},
        {"unplayable",
         "<data-set><record><Question>No time</Question><Answers><Answer1 "
         "correct=\"true\">a</Answer1></Answers>"
         "</record></data-set>",
         "none of its records can be played"},
        {"latin1-undeclared", "<data-set><record><Question>caf\xE9</Question></record></data-set>",
         "not valid UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text is copied into the handler, because the handler stays registered with the
        // server after this round of the loop has ended.
        const std::string body = c.body;
        server.http.Get(std::string("/") + c.name, [body](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, "text/html");
        });
        WriteCache(Record("Cached"));
        auto* loader = Open(server.Url(std::string("/") + c.name));
        Fetch(loader);
        EXPECT_EQ(QuestionTexts(), (std::vector<std::string>{"Old one"}));
        EXPECT_EQ(engine::ReadFile(cachePath), Record("Cached"));
        EXPECT_TRUE(Logged(c.why));
    }
}

TEST_F(QuestionFetch, AFileThatArrivesAfterTheGameStartedIsKeptForTheNextGame) {
    auto* loader = Open(server.Url("/slow.xml"));
    // The game waits only this short time for the file and then starts with the questions it has.
    // The handler is still holding the file back at that point, so the game is certain to be
    // running before the file arrives.
    loader->xmlLoadTimeout = 0.1f;
    auto* controller = Get<ZelGameController>("GameController");
    controller->randomizeQuestions = false;
    controller->StartGame();
    ASSERT_TRUE(PumpUntil([&] { return controller->askingQuestion; }));
    ReleaseSlow();
    ASSERT_TRUE(PumpUntil([&] { return !loader->fetching(); }));
    EXPECT_EQ(QuestionTexts(), (std::vector<std::string>{"Old one"}))
        << "the running game keeps its questions";
    EXPECT_TRUE(Logged("they are kept for the next game"));
    // Although the running game ignores the file, its questions are already written to the copy.
    auto cached = engine::ReadFile(cachePath);
    ASSERT_TRUE(cached);
    EXPECT_NE(cached->find("From the file"), std::string::npos);

    controller->StartGame();
    // The test first waits for the new fetch to begin. Without this step the next wait could be
    // satisfied at once, before the second game has asked for the file at all. The slow address
    // answers directly this time, since slowGo stays set.
    ASSERT_TRUE(PumpUntil([&] { return loader->fetching(); }));
    ASSERT_TRUE(PumpUntil([&] { return !loader->fetching(); }));
    auto texts = QuestionTexts();
    // The texts are sorted so that the check does not depend on the order in which the game holds
    // its questions.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"From the file", "Second"}));
}

TEST_F(QuestionFetch, LocalAddressesAreReadAsFiles) {
    // A space and a percent sign: a path, not an address, so they are nothing special.
    const fs::path file = dir / "local 100% questions.xml";
    ASSERT_TRUE(engine::WriteFileAtomic(file, std::string(kFile)));
    // An absolute path keeps its own slash after "file:///".
    auto* loader = Open(file.string(), AddressType::Local);
    Fetch(loader);
    EXPECT_EQ(QuestionTexts(), (std::vector<std::string>{"From the file", "Second"}));

    // The same file is now given as an address, so the space must be written as %20 and the
    // percent sign as %25. The loader has to decode them, while in the plain path above it must
    // leave "100%" alone.
    loader = Open("file://" + (dir / "local%20100%25%20questions.xml").string(), AddressType::Online);
    Fetch(loader);
    EXPECT_EQ(QuestionTexts().size(), 2u);
}

TEST_F(QuestionFetch, ALoaderOnACategoryFillsTheCategoryAndHandsItToTheGame) {
    // Replaces the scene from SetUp() before anything is started. The loader now sits on the
    // object of the Category, and the game controller has no questions of its own, so whatever it
    // holds at the end came through the category.
    testScenes["QuizFetch"] = R"({"objects": [
      {"name": "GameController", "components": [{"type": "ZelGameController", "startCanvas": "Start", "players": [{}]}]},
      {"name": "Start", "active": false},
      {"name": "Animals", "components": [{"type": "Category", "categoryName": "Animals"},
                                        {"type": "ZelDynamicXML"}]}]})";
    // Open() cannot be used here, since it looks for an object named "Loader".
    StartOn("QuizFetch");
    auto* loader = Get<ZelDynamicXML>("Animals");
    loader->xmlAddress = server.Url("/quiz.xml");
    Fetch(loader);
    EXPECT_EQ(Get<Category>("Animals")->questions.size(), 2u);
    EXPECT_EQ(QuestionTexts(), (std::vector<std::string>{"From the file", "Second"}));
    // The copy is what the game controller's object holds.
    EXPECT_EQ(engine::ReadFile(cachePath), Get<ZelGameController>("GameController")->SaveXml());
}

TEST_F(QuestionFetch, AFileNameResolvesUnderTheQuestionAddressAndTheLanguage) {
    engine::Settings::Instance().SetEmbeddedStoreUrl(server.Url("/"));
    platform::Localization::Instance().SetLanguage("Japanese");
    // The file name is placed in the "quiz" folder below the base address, and {language} is
    // replaced by the current language: "demo_{language}.xml" becomes "demo_Japanese.xml". The
    // address is only built here and not fetched.
    EXPECT_EQ(ZelDynamicXML::AddressForFile("demo_{language}.xml"), server.Url("/quiz/demo_Japanese.xml"));
}

}  // namespace
}  // namespace quiztest
