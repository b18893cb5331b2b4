// Language: the flag toggle, the first-start language alert, English-only scenes, localised clips and
// the string table asset.
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "app/LanguageStringData.h"
#include "app/LocalizationHandler.h"
#include "app/SetLocalizationAudioclip.h"
#include "app/SetMainLanguage.h"
#include "app/Startup.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"
#include "tests/app/AppFixture.h"

namespace apptest {
namespace {

using engine::PrefSpace;
using nlohmann::json;
using platform::Localization;

// Gives the sprite path of the language button's image. A missing image and an image without a
// sprite both give the empty string, so a comparison with a flag path then fails as a normal
// expectation instead of reading through a null pointer.
std::string FlagOf(AppTest& t) {
    auto* image = t.Get<engine::Image>("Canvas/LanguageButton");
    return image && image->sprite ? image->sprite->path : "";
}

// A full turn of the toggle: index 0 with the English flag, index 1 with the Japanese flag, then 0
// again. Language, index, flag and title are checked after each click because they are separate
// pieces of state that must move together.
TEST_F(AppTest, LanguageButtonTwiceReturnsToTheFirstLanguageAndFlag) {
    StartOn("StartScene");
    auto* handler = Get<LocalizationHandler>("Canvas/LanguageButton");
    auto* title = Get<engine::Text>("Canvas/Title");
    ASSERT_TRUE(handler && title);
    EXPECT_EQ(FlagOf(*this), "Sprites/flag_english");
    // Taken as a copy, because the Text component is rewritten in place when the language changes.
    // A reference would compare the title with itself.
    const std::string englishTitle = title->text;

    ASSERT_TRUE(Click("Canvas/LanguageButton"));
    EXPECT_EQ(Localization::Instance().CurrentLanguage(), "Japanese");
    EXPECT_EQ(handler->m_currentLanguageIndex, 1);
    EXPECT_EQ(FlagOf(*this), "Sprites/flag_japanese");
    // Inequality is enough here and keeps the test independent of the Japanese wording.
    EXPECT_NE(title->text, englishTitle);

    ASSERT_TRUE(Click("Canvas/LanguageButton"));
    EXPECT_EQ(Localization::Instance().CurrentLanguage(), "English");
    EXPECT_EQ(handler->m_currentLanguageIndex, 0);
    EXPECT_EQ(FlagOf(*this), "Sprites/flag_english");
    EXPECT_EQ(title->text, englishTitle);
}

// The handler takes its index and flag from the language in force when the scene starts, so the
// language has to be set before StartOn.
TEST_F(AppTest, LanguageButtonFollowsTheCurrentLanguageAtStartAndIgnoresOthers) {
    Localization::Instance().SetLanguage("Japanese");
    StartOn("StartScene");
    auto* handler = Get<LocalizationHandler>("Canvas/LanguageButton");
    ASSERT_TRUE(handler);
    EXPECT_EQ(handler->m_currentLanguageIndex, 1);
    EXPECT_EQ(FlagOf(*this), "Sprites/flag_japanese");

    // French is a language the button has no flag for. The click itself still succeeds, but the
    // language stays French and the handler keeps the index 1 and the flag it had from Japanese.
    Localization::Instance().AddLanguage("French");
    ASSERT_TRUE(Localization::Instance().SetLanguage("French"));
    ASSERT_TRUE(Click("Canvas/LanguageButton"));
    EXPECT_EQ(Localization::Instance().CurrentLanguage(), "French");
    EXPECT_EQ(handler->m_currentLanguageIndex, 1);
    EXPECT_EQ(FlagOf(*this), "Sprites/flag_japanese");
}

TEST_F(AppTest, FirstLanguageAlertStoresThePickAndSwitchesTheLanguage) {
    struct Case {
        const char* button;
        int number;
        const char *language, *locale, *flag;
    } cases[] = {
        {"JapaneseButton", 1, "Japanese", "ja", "Sprites/flag_japanese"},
        {"EnglishButton", 0, "English", "en", "Sprites/flag_english"},
    };
    // The first case leaves Japanese and a stored 1 behind, so each pass clears the language, the
    // locale and the app preferences before it starts the scene. In the English case the language
    // is already English before the click, so there the stored number and the closed alert are
    // what show that the button worked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Localization::Reset();
        platform::LocaleSettings::Reset();
        prefs->DeleteAll(PrefSpace::App);
        StartOn("StartScene");
        engine::View* alert = engine::View::Find(e(), "Popup", "LanguageAlert");
        ASSERT_TRUE(alert);
        EXPECT_TRUE(alert->isVisible());
        ASSERT_TRUE(Click(std::string("Canvas/LanguageAlert/LanguageSelect/") + c.button));
        EXPECT_EQ(prefs->Get(PrefSpace::App, "FirstLanguageSelect"), engine::PrefValue{c.number});
        EXPECT_EQ(Localization::Instance().CurrentLanguage(), c.language);
        EXPECT_EQ(platform::LocaleSettings::Instance().SelectedLocale().code, c.locale);
        EXPECT_EQ(FlagOf(*this), c.flag);
        EXPECT_FALSE(alert->isVisible());
    }
}

TEST_F(AppTest, EnglishOnlySceneSwitchesToEnglishAndItStays) {
    // The scene is one object with SetMainLanguage as its sole component. Brace depth matters in
    // these JSON literals: a list made up of pairs that start with a string becomes an object, and
    // one more pair of braces around it makes an array holding that object.
    testScenes["EnglishOnly"] =
        json({{"objects", {{{"name", "Lang"}, {"components", {{{"type", "SetMainLanguage"}}}}}}}}).dump();
    // Localization starts in English, so without this line the test would pass even if the
    // component did nothing.
    Localization::Instance().SetLanguage("Japanese");
    StartOn("EnglishOnly");
    EXPECT_EQ(Localization::Instance().CurrentLanguage(), "English");
    // Loads the next scene in the same running engine, without a reset, to show that leaving the
    // English-only scene does not bring Japanese back.
    ASSERT_TRUE(e().scenes().LoadSceneNow("HomeScene"));
    e().Frame();
    EXPECT_EQ(Localization::Instance().CurrentLanguage(), "English");
}

// Puts an AudioSource and a SetLocalizationAudioclip on one object, with the setter pointing at
// that object by name. The tests then change the language and watch which of the two clips the
// source holds.
class LocalisedClipTest : public AppTest {
  protected:
    // Has to run before a test uses source, which is null until then. The flag decides whether the
    // setter looks at the language again on each update.
    SetLocalizationAudioclip* Load(bool changeOnUpdate) {
        testScenes["Clip"] = json({{"objects",
                                    {{{"name", "Narrator"},
                                      {"components",
                                       {{{"type", "AudioSource"}, {"playOnAwake", false}},
                                        {{"type", "SetLocalizationAudioclip"},
                                         {"localizeAudioSource", "Narrator"},
                                         {"ChangeOnUpdate", changeOnUpdate}}}}}}}})
                                 .dump();
        StartOn("Clip");
        auto* setter = Get<SetLocalizationAudioclip>("Narrator");
        source = Get<engine::AudioSource>("Narrator");
        // The clips are handed over after the scene has started, so a test must still trigger a
        // check before it can expect one on the source: a frame when ChangeOnUpdate is set,
        // otherwise a call to CheckLocalizationClip.
        setter->englishClip = english;
        setter->japanClip = japanese;
        return setter;
    }
    // Both clips have the same format and length, 800 samples at 8000 per second or a tenth of a
    // second. The tests compare the shared pointers, so it is the identity of the clip that counts
    // and not its content.
    std::shared_ptr<engine::AudioClip> english = engine::AudioClip::Create("hello_en", 800, 1, 8000);
    std::shared_ptr<engine::AudioClip> japanese = engine::AudioClip::Create("hello_ja", 800, 1, 8000);
    engine::AudioSource* source = nullptr;
};

TEST_F(LocalisedClipTest, ChangeOnUpdateTakesTheNewLanguageAtTheNextFrame) {
    SetLocalizationAudioclip* setter = Load(true);
    e().Frame();
    EXPECT_EQ(source->clip, english);
    // Index 1 is Japanese. Changing the language does not touch the source by itself, which is why
    // the English clip is still expected before the next frame.
    Localization::Instance().SetLanguage(1);
    EXPECT_EQ(source->clip, english);
    e().Frame();
    EXPECT_EQ(source->clip, japanese);
    EXPECT_EQ(setter->ReturnLocalizationClip(), japanese);
}

TEST_F(LocalisedClipTest, WithoutChangeOnUpdateOnlyEnablingAgainTakesTheNewLanguage) {
    SetLocalizationAudioclip* setter = Load(false);
    // With ChangeOnUpdate off no frame assigns the clip, so the English one is put in place by an
    // explicit check.
    setter->CheckLocalizationClip();
    EXPECT_EQ(source->clip, english);
    Localization::Instance().SetLanguage(1);
    // Runs for a while instead of one frame, so that a late update would show up too.
    e().RunFor(0.2);
    EXPECT_EQ(source->clip, english);
    // Enabling the component is what makes it check again. No frame runs between these calls and
    // the expectation, so the change must happen inside SetEnabled.
    setter->SetEnabled(false);
    setter->SetEnabled(true);
    EXPECT_EQ(source->clip, japanese);
}

TEST_F(LocalisedClipTest, AnotherLanguageLeavesTheClipAndReturnsNone) {
    SetLocalizationAudioclip* setter = Load(true);
    // Places the English clip first. Otherwise a clip that was left alone could not be told from
    // one that was never set.
    e().Frame();
    Localization::Instance().AddLanguage("French");
    Localization::Instance().SetLanguage("French");
    e().Frame();
    EXPECT_EQ(source->clip, english);
    // The two answers differ on purpose: the source keeps the last clip it was given, while the
    // lookup reports null for a language without a clip.
    EXPECT_EQ(setter->ReturnLocalizationClip(), nullptr);
}

TEST_F(AppTest, LanguageStringTableReadsFromTheResources) {
    // The name is relative to the resources folder and carries no extension.
    auto table = LanguageStringData::Load("Data/LanguageStrings");
    ASSERT_TRUE(table);
    ASSERT_FALSE(table->m_Items.empty());
    EXPECT_EQ(table->m_Items[0].id, "start");
    EXPECT_EQ(table->m_Items[0].en, "Start");
    EXPECT_FALSE(table->m_Items[0].jp.empty());

    // A table that does not exist gives an empty result and a logged error, so callers have to
    // test the result before using it.
    EXPECT_FALSE(LanguageStringData::Load("Data/NoSuchTable"));
    EXPECT_FALSE(Errors().empty());
}

TEST_F(AppTest, BrokenStringTablesAreRefusedWithTheirFileNamed) {
    // Follows the layout that Load looks in: the assets path, then resources, then the name passed
    // to Load with .json added. SetAssetsPath below points the engine at this temporary tree.
    const fs::path data = dir / "assets" / "resources" / "Data";
    fs::create_directories(data);
    // Three stages of failure: text that stops inside a string and is not JSON, valid JSON with an
    // object where the list of items belongs, and a proper list whose entry has an unexpected key.
    const std::pair<const char*, const char*> files[] = {
        {"Truncated", R"({"m_Items": [{"id": "start", "en": "St)"},
        {"WrongType", R"({"m_Items": {"id": "start"}})"},
        {"UnknownField", R"({"m_Items": [{"id": "start", "de": "Start"}]})"},
    };
    // Each stream is a temporary that closes at the end of its statement, so the file is complete
    // on disk before Load reads it.
    for (auto& [name, text] : files) std::ofstream(data / (std::string(name) + ".json")) << text;
    engine::Paths::SetAssetsPath((dir / "assets").string());
    for (auto& [name, text] : files) {
        SCOPED_TRACE(name);
        // Moves the start of the log window forward, so that Errors() counts this table's message
        // alone. Without it the second pass would find two errors and fail the size check.
        logFrom = engine::Log::NextSequence();
        EXPECT_FALSE(LanguageStringData::Load(std::string("Data/") + name));
        auto errors = Errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].message.find(std::string(name) + ".json"), std::string::npos)
            << errors[0].message;
    }
}

TEST_F(AppTest, TheChosenLanguageIsRestoredAtTheNextStart) {
    // Only the first-language popup's answer: it is what the next start shows.
    prefs->SetInt(PrefSpace::App, "FirstLanguageSelect", 1);
    // The language is never set directly in this test, so Japanese can come from nothing but the
    // stored answer.
    ASSERT_TRUE(StartApp(Start(), "StartScene"));
    e().Frame();
    EXPECT_EQ(Localization::Instance().CurrentLanguage(), "Japanese");
    EXPECT_EQ(Get<engine::Text>("Canvas/StartButton/Label")->text, "スタート");
    EXPECT_EQ(FlagOf(*this), "Sprites/flag_japanese");

    // A later change with the language button wins over the popup's answer.
    ASSERT_TRUE(Click("Canvas/LanguageButton"));
    // The reset clears the language in memory and leaves the preferences alone. If the button had
    // not stored its change, the popup's answer of 1 would bring Japanese back at this start, as
    // it did at the first one.
    Localization::Reset();  // a new process starts in English
    ASSERT_TRUE(StartApp(Start(), "StartScene"));
    e().Frame();
    EXPECT_EQ(Localization::Instance().CurrentLanguage(), "English");
    // Back to Japanese, to check the restart in the other direction, where the result differs from
    // the language a new process starts with.
    ASSERT_TRUE(Click("Canvas/LanguageButton"));
    Localization::Reset();
    ASSERT_TRUE(StartApp(Start(), "StartScene"));
    e().Frame();
    EXPECT_EQ(Localization::Instance().CurrentLanguage(), "Japanese");
    // The first-run pages speak it too.
    EXPECT_EQ(Get<engine::Text>("Canvas/FirstRunPopup/PageText")->text,
              *Localization::Instance().GetTranslation("FirstRun/Page1", "Japanese"));
}

// Every shipped scene, in Japanese: no text on screen is one that only the English table has.
TEST_F(AppTest, EveryShippedSceneInJapaneseShowsNoEnglishOnlyText) {
    auto table = [](const char* language) {
        std::ifstream in(std::string(QUORREL_ASSETS_DIR) + "/localisation/" + language + ".json");
        return json::parse(in);
    };
    const json english = table("English"), japanese = table("Japanese");
    std::set<std::string> japaneseTexts;
    // Collected by phrase and not by term, so an English phrase that is also the Japanese text of
    // some other term is not reported.
    for (auto& [term, text] : japanese.items()) japaneseTexts.insert(text.get<std::string>());
    // English phrases as patterns: a token stands for any text.
    std::vector<std::pair<std::string, std::regex>> englishOnly;
    for (auto& [term, text] : english.items()) {
        const std::string phrase = text.get<std::string>();
        if (japaneseTexts.count(phrase)) continue;  // the same in both ("OK")
        EXPECT_TRUE(japanese.contains(term)) << term << " has no Japanese phrase";
        std::string pattern;
        // Turns the phrase into a regular expression. Everything from an opening brace to the next
        // closing one becomes ".*", so "Hi {[NAME]}!" gives "Hi .*!". A brace that is never closed
        // falls through to the code below and is matched as a plain character.
        for (std::size_t i = 0; i < phrase.size();) {
            if (phrase.compare(i, 2, "{[") == 0 || phrase.compare(i, 1, "{") == 0) {
                auto close = phrase.find('}', i);
                if (close != std::string::npos) {
                    pattern += ".*";
                    i = close + 1;
                    continue;
                }
            }
            // Escapes the characters that have a meaning in a regular expression, so "1.5?"
            // becomes "1\.5\?" and matches just that text.
            if (std::string("\\^$.|?*+()[]{}").find(phrase[i]) != std::string::npos) pattern += '\\';
            pattern += phrase[i++];
        }
        englishOnly.emplace_back(term, std::regex(pattern));
    }
    std::ifstream build(std::string(QUORREL_ASSETS_DIR) + "/scenes/build.json");
    const json scenes = json::parse(build)["scenes"];
    ASSERT_FALSE(scenes.empty());
    for (const auto& scene : scenes) {
        const std::string name = scene.get<std::string>();
        SCOPED_TRACE(name);
        // Needed for each scene, because an English-only scene earlier in the list leaves the
        // language at English.
        Localization::Reset();
        Localization::Instance().SetLanguage("Japanese");
        // Stores a series choice as a click on a series button would, for scenes that build their
        // texts from it.
        prefs->SetString(PrefSpace::App, "CurrentProductName", "qw_dinosaurs");
        prefs->SetString(PrefSpace::App, "buttonName", "Dinosaurs");
        StartOn(name);
        e().RunFor(0.5);
        // Such a scene is left out of the text check below, so it must prove its right to switch
        // by containing a SetMainLanguage.
        if (Localization::Instance().CurrentLanguage() != "Japanese") {
            // A screen that exists only in English switches to it.
            EXPECT_NE(e().FindObjectOfType<SetMainLanguage>(), nullptr) << "only SetMainLanguage may do that";
            continue;
        }
        // Guards against an empty pass: a scene that failed to build its texts would otherwise
        // show no English either.
        bool sawText = false;
        e().ForEachObject([&](engine::SceneObject& o) {
            auto* text = o.GetComponent<engine::Text>();
            if (!text || text->text.empty() || !o.activeInHierarchy()) return;
            sawText = true;
            // regex_match has to cover the whole text, so an English phrase inside a longer text
            // is not reported.
            for (const auto& [term, pattern] : englishOnly)
                if (std::regex_match(text->text, pattern))
                    ADD_FAILURE() << o.name() << " shows \"" << text->text << "\" (English " << term << ")";
        });
        EXPECT_TRUE(sawText) << "the scene shows no text at all";
    }
}

}  // namespace
}  // namespace apptest
