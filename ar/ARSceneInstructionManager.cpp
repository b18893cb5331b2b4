/*
 * Chooses the title and description of the instruction panel from the product label in the app
 * preferences. Awake copies that label into imageSpriteBasedOnPrefs, so it has to run before
 * ChangeTitle, which searches the label for known series marks and takes the first match. The
 * English texts are built here; in another language, seven of the series get translated phrases
 * instead. Demo labels hide the panel, and an unknown label only logs an error.
 */
#include "ar/ARSceneInstructionManager.h"

#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/storage/PrefStore.h"
#include "engine/ui/View.h"
#include "platform/localisation/Localization.h"

void ARSceneInstructionManager::Describe(engine::Schema<ARSceneInstructionManager>& s) {
    s.field("textHeader", &ARSceneInstructionManager::textHeader);
    s.field("textDescription", &ARSceneInstructionManager::textDescription);
    s.field("imageSpriteBasedOnPrefs", &ARSceneInstructionManager::imageSpriteBasedOnPrefs);
    s.op("ChangeTitle", &ARSceneInstructionManager::ChangeTitle);
}

void ARSceneInstructionManager::Awake() {
    // Read once and written over the field's earlier value; a preference changed later does not
    // reach ChangeTitle.
    imageSpriteBasedOnPrefs = engine().prefs().GetString(engine::PrefSpace::App, "CurrentProductName");
}

namespace {

struct Instruction {
    const char* label;
    const char* title;
    const char* description;
};

// Only the series name is coloured. With "Galaxy" and "Quorrel" the player reads "Point your
// device camera at the Galaxy Quorrel and see it come alive !".
std::string Describing(const char* series, const char* kind) {
    return std::string("Point your device camera at the <color=#5F53FF>") + series + "</color> " + kind +
           " and see it come alive !";
}

}  // namespace

void ARSceneInstructionManager::ChangeTitle() {
    const std::string& label = imageSpriteBasedOnPrefs;
    // A substring search, so a label may carry more text before or after the mark.
    auto has = [&](std::string_view part) { return label.find(part) != std::string::npos; };
    auto& phrases = platform::Localization::Instance();
    const bool english = phrases.CurrentLanguage() == "English";
    // Shows one pair of texts. In English they go out as given; otherwise the label is matched
    // against the list below, and a label without a match keeps the given texts too.
    auto set = [&](const std::string& title, const std::string& description) {
        std::string shownTitle = title, shownDescription = description;
        if (!english) {
            // The series' own name and the camera prompt, in the language on screen.
            for (const char* known : {"qw_dinosaurs", "qw_landanimals", "qw_galaxy", "qw_geometry_measures",
                                      "vy_zinnet", "vy_rs_landanimals", "vy_rs_galaxy"})
                if (label.find(known) != std::string::npos) {
                    // The key is built from the matched mark: a label containing qw_galaxy asks
                    // for "Series/qw_galaxy".
                    shownTitle = phrases.Phrase(std::string("Series/") + known, title);
                    shownDescription = phrases.Phrase("AR/PointCamera", description);
                    // The title has to be translated first, because it is what replaces the mark.
                    // The mark is 10 characters long, the length given to replace.
                    if (auto at = shownDescription.find("{[SERIES]}"); at != std::string::npos)
                        shownDescription.replace(at, 10, shownTitle);
                    break;
                }
        }
        if (auto* t = textHeader.get()) t->SetText(shownTitle);
        if (auto* t = textDescription.get()) t->SetText(shownDescription);
    };

    // Tested first, and left before any text is set. A View on this object is hidden if there is
    // one; without it the whole object is switched off.
    if (has("qw_demo") || has("vy_demo_rubberstamp")) {
        if (auto* view = object().GetComponent<engine::View>())
            view->Hide();
        else
            object().SetActive(false);
        return;
    }
    // `set` returns nothing; returning its call just ends the chain, so a label with two marks
    // takes the one tested first.
    if (has("vy_zinnet")) return set("Zinnet", Describing("Zinnet", "Markers"));
    if (has("vy_rs_landanimals"))
        return set("Land Animals Rubberstamp", Describing("Landanimals", "Rubberstamp"));
    if (has("vy_rs_galaxy")) return set("Galaxy Rubberstamp", Describing("Galaxy", "Rubberstamp"));
    if (has("qw_galaxy")) return set("Galaxy", Describing("Galaxy", "Quorrel"));
    // Looser than its neighbours: no prefix is asked for, so "dinosaurs" alone matches as well as
    // "qw_dinosaurs".
    if (has("dinosaurs"))
        return set("Dinosaurs and Prehistoric Animals ",
                   Describing("Dinosaurs and Prehistoric animals", "Quorrel"));
    // This series is not in the list inside `set`, so it brings its own translation: any language
    // other than English gets the Japanese texts.
    if (has("qw_prepositions")) {
        if (platform::Localization::Instance().CurrentLanguage() == "English")
            return set("Prepositions", Describing("Prepositions", "Quorrel"));
        return set("前置詞",
                   "<size=40>デバイスのカメラを<color=#5F53FF>前置詞</color><size=60>Quorrel</size>に向けて、"
                   "画像が生き返る のを見てください！</size>");
    }
    if (has("qw_landanimals")) return set("Land Animals", Describing("Land Animals", "Quorrel"));
    if (has("qw_geometry_measures"))
        return set("Geometry and Measures", Describing("Geometry and Measures", "Quorrel"));
    // Reached when no mark matched, an empty label included; the panel keeps the texts it had.
    engine::Log::Error("Error Loading");
}
