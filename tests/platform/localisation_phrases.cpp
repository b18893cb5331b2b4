// Localisation: switching languages, the shipped phrase tables, tokens, missing terms, malformed
// tables, the Localize component on a live Text, and the locale-based package.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "platform/localisation/Localisation.h"

using namespace platform;
using engine::Log;
namespace fs = std::filesystem;

namespace {

struct Tables {
    fs::path path;
    Tables() {
        // mkdtemp replaces the X characters in place, so afterwards the same string holds the real
        // folder name. If it fails, path stays empty.
        std::string name = (fs::temp_directory_path() / "quorrel-phrases-XXXXXX").string();
        path = ::mkdtemp(name.data()) ? name : "";
    }
    // An empty path means no folder was made, so there is nothing to remove. The error code
    // overload keeps a failed removal from throwing out of a destructor.
    ~Tables() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
    // The table for a language is the file named after it, and writing again replaces the earlier
    // text, which lets one test feed several tables in turn.
    void Write(const std::string& language, std::string_view text) const {
        std::ofstream(path / (language + ".json"), std::ios::binary) << text;
    }
};

// Both packages keep their state in process-wide objects, so each is reset before and after every
// test. Otherwise a language, token or listener from one test would show up in the next.
class Localisation : public ::testing::Test {
  protected:
    void SetUp() override {
        Localization::Reset();
        LocaleSettings::Reset();
    }
    void TearDown() override {
        Localization::Reset();
        LocaleSettings::Reset();
    }
    // Bound when the fixture is constructed, which is before SetUp calls Reset. The tests
    // therefore rely on Reset clearing the same object and not putting a new one in its place.
    Localization& l = Localization::Instance();
};

TEST_F(Localisation, SwitchesByIndexOrNameAndTellsListenersOfChangesOnly) {
    EXPECT_EQ(l.CurrentLanguage(), "English");
    EXPECT_EQ(l.languages(), (std::vector<std::string>{"English", "Japanese"}));
    int changes = 0;
    l.on_language_changed.Add([&] { ++changes; });

    EXPECT_TRUE(l.SetLanguage(1));
    EXPECT_EQ(l.CurrentLanguage(), "Japanese");
    // Choosing the language already in use succeeds without telling anyone, so the count is still
    // 1 after two calls.
    EXPECT_TRUE(l.SetLanguage("Japanese"));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(l.SetLanguage("English"));
    EXPECT_EQ(l.CurrentLanguageIndex(), 0);
    EXPECT_EQ(changes, 2);

    // With two languages the valid indexes are 0 and 1, so these are the nearest values on either
    // side. Index 2 becomes valid further down, once French has been added.
    for (auto bad : {-1, 2}) EXPECT_FALSE(l.SetLanguage(bad));
    auto from = Log::NextSequence();
    // Names are compared with their case, and the refusal logs the name that was asked for. The
    // current language and the change count stay as they were.
    EXPECT_FALSE(l.SetLanguage("english"));
    EXPECT_TRUE(Log::Contains("\"english\"", from));
    EXPECT_EQ(l.CurrentLanguage(), "English");
    EXPECT_EQ(changes, 2);

    // A language beyond the two built in ones can be added and chosen.
    EXPECT_TRUE(l.AddLanguage("French"));
    EXPECT_FALSE(l.AddLanguage("French"));
    EXPECT_TRUE(l.SetLanguage(2));
    EXPECT_EQ(l.CurrentLanguage(), "French");
}

TEST_F(Localisation, ShippedTablesTranslateEveryPhraseTheShellUses) {
    const char* terms[] = {"Download Size",  "FirstRun/Title", "FirstRun/Page1",
                           "FirstRun/Page2", "FirstRun/Page3", "Language/Choose",
                           "Home/Title",     "Series/Back",    "Loading"};
    for (const char* language : {"English", "Japanese"}) {
        for (const char* term : terms) {
            SCOPED_TRACE(std::string(language) + " " + term);
            // The language is passed explicitly, so the lookup does not depend on the current one.
            // The assertion on the next line ends the test at the first missing phrase, which is
            // why the dereferences after the loops need no check.
            auto text = l.GetTranslation(term, language);
            ASSERT_TRUE(text);
            EXPECT_FALSE(text->empty());
        }
    }
    // Differing titles show that the Japanese table is not a copy of the English one and that the
    // lookup does not fall back to English.
    EXPECT_NE(*l.GetTranslation("Home/Title", "English"), *l.GetTranslation("Home/Title", "Japanese"));
}

TEST_F(Localisation, TokensAreSubstitutedFromTheirCurrentValues) {
    l.SetToken("MB", "12.50");
    EXPECT_EQ(l.GetTranslation("Download Size"), "Download Size: 12.50 MB");
    l.SetLanguage("Japanese");
    auto japanese = l.GetTranslation("Download Size");
    ASSERT_TRUE(japanese);
    // Only the value and the absence of the placeholder are checked, so the Japanese wording can
    // change without breaking the test.
    EXPECT_NE(japanese->find("12.50"), std::string::npos);
    EXPECT_EQ(japanese->find("{[MB]}"), std::string::npos);

    // MB is still 12.50 here. Each occurrence of a known token is replaced, while an unknown name,
    // a missing closing bracket or an empty name leaves the text exactly as it was.
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"{[MB]} of {[MB]}", "12.50 of 12.50"},
        {"{[NOPE]} stays", "{[NOPE]} stays"},
        {"{[MB] open", "{[MB] open"},
        {"{[]}", "{[]}"},
        {"plain", "plain"},
    };
    for (const auto& c : cases) EXPECT_EQ(l.ApplyTokens(c.text), c.expected) << c.text;

    int changes = 0;
    l.on_tokens_changed.Add([&] { ++changes; });
    l.SetToken("MB", "12.50");  // unchanged
    l.SetToken("MB", "3.00");
    l.ClearToken("MB");
    // Setting the same value again is silent, so the two notifications come from the change to
    // 3.00 and from clearing the token.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(l.ApplyTokens("{[MB]}"), "{[MB]}");
}

TEST_F(Localisation, AMissingTermIsWarnedOnceAndReadsAsNothing) {
    auto from = Log::NextSequence();
    EXPECT_EQ(l.GetTranslation("No/Such/Term"), std::nullopt);
    EXPECT_EQ(l.GetTranslation("No/Such/Term"), std::nullopt);
    int warnings = 0;
    // Adds one for each message that names the term, so unrelated log entries do not disturb the
    // count.
    for (auto& e : Log::Since(from)) warnings += e.message.find("No/Such/Term") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

TEST_F(Localisation, MalformedTablesAreReportedWithFileAndPosition) {
    Tables tables;
    l.SetTablesFolder(tables.path);
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"{\n  \"Loading\": \"Loading...\"\n  \"Home/Title\": \"Home\"\n}", "English.json:3:"},
        {R"({"Loading": 5})", "\"Loading\""},
        {R"(["Loading"])", "English.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        tables.Write("English", c.text);
        l.SetTablesFolder(tables.path);  // forget the table read before
        auto from = Log::NextSequence();
        EXPECT_EQ(l.GetTranslation("Loading"), std::nullopt);
        EXPECT_TRUE(Log::Contains(c.expected, from));
    }
    // A language without a table is one clear error, not one per term.
    l.AddLanguage("Klingon");
    auto from = Log::NextSequence();
    EXPECT_EQ(l.GetTranslation("Loading", "Klingon"), std::nullopt);
    EXPECT_EQ(l.GetTranslation("Home/Title", "Klingon"), std::nullopt);
    // Counts every log entry since the mark, so a missing-term warning on top of the missing-table
    // error would fail here too.
    EXPECT_EQ(Log::Since(from).size(), 1u);
}

class LocalizeOnText : public Localisation {
  protected:
    // A Text with a Localize beside it; fields set before the object becomes active.
    engine::Text* Make(const std::string& term, const std::string& initial = "scene text") {
        // The object stays inactive while it is put together, so Localize first runs with its term
        // and the initial text in place. The tests check the text without running a frame, so
        // SetActive(true) has to apply the translation itself.
        auto* obj = engine.CreateObject("Label");
        obj->SetActive(false);
        auto* text = obj->AddComponent<engine::Text>();
        text->text = initial;
        obj->AddComponent<Localize>()->term = term;
        obj->SetActive(true);
        return text;
    }
    // Destroyed with the fixture, after TearDown, so Localization is reset while the components
    // made here still exist.
    engine::Engine engine;
};

TEST_F(LocalizeOnText, FollowsTheLanguageAndTokens) {
    engine::Text* back = Make("Series/Back");
    EXPECT_EQ(back->text, "Back");
    l.SetLanguage("Japanese");
    EXPECT_EQ(back->text, *l.GetTranslation("Series/Back", "Japanese"));
    l.SetLanguage(0);
    EXPECT_EQ(back->text, "Back");

    engine::Text* size = Make("Download Size");
    // The label already exists when the token is set, so its text must be rebuilt by the token
    // notification, not by a language change.
    l.SetToken("MB", "1.25");
    EXPECT_EQ(size->text, "Download Size: 1.25 MB");
}

TEST_F(LocalizeOnText, AnInputFieldShowsItsPlaceholderInTheLanguage) {
    // There is no Text on this object, so Localize has to find the input field and write its
    // placeholder.
    auto* obj = engine.CreateObject("Day");
    obj->SetActive(false);
    auto* field = obj->AddComponent<engine::InputField>();
    field->placeholder = "Day";
    obj->AddComponent<Localize>()->term = "Voice/Day";
    obj->SetActive(true);
    EXPECT_EQ(field->placeholder, "Day");
    l.SetLanguage("Japanese");
    EXPECT_EQ(field->placeholder, *l.GetTranslation("Voice/Day", "Japanese"));
    // Without this the check above would also pass if the Japanese phrase were "Day" and the
    // placeholder had never been touched.
    EXPECT_NE(field->placeholder, "Day");
}

TEST_F(LocalizeOnText, AMissingTermLeavesTheTextAlone) {
    engine::Text* text = Make("Not/A/Term", "kept");
    EXPECT_EQ(text->text, "kept");
    l.SetLanguage("Japanese");
    EXPECT_EQ(text->text, "kept");
}

TEST_F(LocalizeOnText, DisabledOrDestroyedComponentsAreLeftOut) {
    engine::Text* text = Make("Loading");
    auto* localize = text->object().GetComponent<Localize>();
    localize->SetEnabled(false);
    l.SetLanguage("Japanese");
    EXPECT_EQ(text->text, "Loading...");
    localize->SetEnabled(true);  // catches up when enabled again
    EXPECT_EQ(text->text, *l.GetTranslation("Loading"));

    // The frame lets the destruction finish before the notifications below. From here on, text and
    // localize point at freed objects and must not be used.
    engine.Destroy(&text->object());
    engine.Frame();
    // Notifying after the destruction must not reach the freed component (the sanitizer build checks).
    l.SetLanguage("English");
    l.SetToken("MB", "1");
    SUCCEED();
}

TEST_F(LocalizeOnText, SceneFilesBindLocalizeAndLanguageButtons) {
    // The registry finds components, fields and methods by name, so this has to come before the
    // calls below.
    RegisterLocalisationComponents();
    auto& registry = engine::Registry::Instance();
    auto* obj = engine.CreateObject("Button");
    auto* setter = obj->AddComponent<SetLanguage>();
    engine::LoadContext ctx;
    ASSERT_TRUE(registry.SetField(*setter, "language", "Japanese", ctx));
    EXPECT_TRUE(registry.Call(*setter, "ApplyLanguage", nullptr));
    EXPECT_EQ(l.CurrentLanguage(), "Japanese");
    engine::Json index = 0;
    // Choosing by index also updates the remembered name, so the setter's field and the current
    // language stay in step.
    EXPECT_TRUE(registry.Call(*setter, "SetLanguageIndex", &index));
    EXPECT_EQ(l.CurrentLanguage(), "English");
    EXPECT_EQ(setter->language, "English");
    setter->SetLanguageName("Martian");  // refused, remembered name unchanged
    EXPECT_EQ(setter->language, "English");
    EXPECT_EQ(registry.Find("Localize")->FindField("term") != nullptr, true);
}

TEST_F(Localisation, LocaleSettingsSelectsAvailableLocalesOnly) {
    auto& s = LocaleSettings::Instance();
    ASSERT_EQ(s.AvailableLocales().size(), 2u);
    EXPECT_EQ(s.AvailableLocales()[0], (Locale{"en", "English"}));
    EXPECT_EQ(s.AvailableLocales()[1], (Locale{"ja", "Japanese"}));
    EXPECT_EQ(s.SelectedLocale().code, "en");

    int changes = 0;
    s.on_selected_locale_changed.Add([&] { ++changes; });
    EXPECT_TRUE(s.SetSelectedLocale("ja"));
    EXPECT_EQ(s.SelectedLocale().name, "Japanese");
    auto from = Log::NextSequence();
    EXPECT_FALSE(s.SetSelectedLocale("fr"));
    EXPECT_TRUE(Log::Contains("\"fr\"", from));
    EXPECT_EQ(s.SelectedLocale().code, "ja");
    EXPECT_TRUE(s.SetSelectedLocale(*s.GetLocale("en")));
    // The two successful selections count, and the refused "fr" does not.
    EXPECT_EQ(changes, 2);
    // The two packages are independent.
    EXPECT_EQ(l.CurrentLanguage(), "English");
}

}  // namespace
