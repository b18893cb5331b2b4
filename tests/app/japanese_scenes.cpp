// The voice-message, photo and options screens opened in Japanese show no text that only the English
// phrase table has: a text left untranslated on a Japanese screen is a fault a child meets at once.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/ui/Text.h"
#include "tests/app/AppFixture.h"

namespace apptest {
namespace {

std::set<std::string> Values(const std::string& language) {
    std::ifstream in(std::string(QUORREL_ASSETS_DIR) + "/localisation/" + language + ".json");
    std::set<std::string> values;
    const nlohmann::json table = nlohmann::json::parse(in);
    for (auto& [key, value] : table.items())
        if (value.is_string()) values.insert(value.get<std::string>());
    return values;
}

TEST_F(AppTest, RecordingPhotoAndOptionScreensInJapaneseHaveNoTextOnlyInTheEnglishTable) {
    const auto english = Values("English");
    const auto japanese = Values("Japanese");
    const std::vector<std::string> names = {"VoiceMessages", "PhotoBooth", "HomeScene", "Settings"};
    engine::Settings::Instance().Set("store.url", std::string("http://127.0.0.1:9/"));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        platform::Localization::Instance().SetLanguage("Japanese");
        engine::Engine& engine = Start();
        ASSERT_TRUE(engine.scenes().LoadSceneNow(name));
        engine.RunFor(0.3);
        if (name == "HomeScene") Click("Canvas/OptionsButton");
        if (name == "VoiceMessages") Click("Canvas/LockIcon");
        engine.ForEachObject([&](engine::SceneObject& o) {
            if (!o.activeInHierarchy()) return;  // a hidden text is translated when it is shown
            for (auto* text : o.GetComponents<engine::Text>())
                if (english.contains(text->text) && !japanese.contains(text->text))
                    ADD_FAILURE() << o.name() << ": \"" << text->text << "\" is only in the English table";
        });
    }
}

}  // namespace
}  // namespace apptest
