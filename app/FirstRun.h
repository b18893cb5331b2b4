#pragma once
// The first-run popup: a few instruction pages that keep appearing at every start until the user has
// finished them once ("FirstRun" in the basic space: absent → 0 → 1).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"

struct InfoHolder {
    std::shared_ptr<engine::Sprite> newInfoImage;
    std::string newinfoText;
    std::string term;  // the page text's phrase, in the language on screen ("" → newinfoText)
    bool isRightButtonActive = false;
    bool isLeftButtonActive = false;

    static void Describe(engine::Schema<InfoHolder>& s) {
        s.field("newInfoImage", &InfoHolder::newInfoImage).field("newinfoText", &InfoHolder::newinfoText);
        s.field("isRightButtonActive", &InfoHolder::isRightButtonActive);
        s.field("isLeftButtonActive", &InfoHolder::isLeftButtonActive);
        s.field("term", &InfoHolder::term);
    }
};

class FirstRun : public engine::Component {
  public:
    void DoneFirstRun();
    // Shows page instructionNumber.
    void SetInstructionData();
    void IncrementInstruction() {}
    // The page buttons: one page on or back, never past either end.
    void NextInstruction();
    void PreviousInstruction();

    void Start() override;
    void OnDestroy() override;
    static void Describe(engine::Schema<FirstRun>& s);

    engine::Ref<engine::View> _firstRunPopup;
    engine::Ref<engine::Image> _infoImage;
    engine::Ref<engine::Text> _infoText;  // optional: the page text
    engine::Ref<engine::Button> leftButton;
    engine::Ref<engine::Button> rightButton;
    int instructionNumber = 0;
    std::vector<InfoHolder> _infoContainer;

  private:
    int languageListener_ = 0;  // the page is shown again in a newly chosen language
};
