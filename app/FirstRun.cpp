/*
 * Decides from a stored number whether the instruction popup appears, and fills its picture, text
 * and buttons from a list of pages. NextInstruction and PreviousInstruction move instructionNumber
 * within the list and then call SetInstructionData, which a language change also calls, so one
 * method does all the drawing. DoneFirstRun stores the number that keeps the popup hidden at later
 * starts.
 */
#include "app/FirstRun.h"

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/storage/PrefStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"
#include "platform/localisation/Localization.h"

using engine::PrefSpace;

namespace {
constexpr const char* kKey = "FirstRun";
}

void FirstRun::Describe(engine::Schema<FirstRun>& s) {
    s.field("_firstRunPopup", &FirstRun::_firstRunPopup).field("_infoImage", &FirstRun::_infoImage);
    s.field("_infoText", &FirstRun::_infoText).field("leftButton", &FirstRun::leftButton);
    s.field("rightButton", &FirstRun::rightButton).field("instructionNumber", &FirstRun::instructionNumber);
    s.field("_infoContainer", &FirstRun::_infoContainer);
    s.op("DoneFirstRun", &FirstRun::DoneFirstRun).op("SetInstructionData", &FirstRun::SetInstructionData);
    s.op("IncrementInstruction", &FirstRun::IncrementInstruction);
    s.op("NextInstruction", &FirstRun::NextInstruction)
        .op("PreviousInstruction", &FirstRun::PreviousInstruction);
}

void FirstRun::Start() {
    engine::PrefStore& prefs = engine().prefs();
    engine::View* popup = _firstRunPopup.get();
    if (!popup) engine::Log::Error("FirstRun: no first-run popup is set");
    bool show = true;
    // Key absent: 0 is stored and the popup shows. Stored 0: it shows again. Stored 1, or another
    // non-zero number: 1 is written and it hides.
    if (!prefs.HasKey(PrefSpace::Basic, kKey)) {
        prefs.SetInt(PrefSpace::Basic, kKey, 0);
    } else if (prefs.GetInt(PrefSpace::Basic, kKey) != 0) {
        prefs.SetInt(PrefSpace::Basic, kKey, 1);
        show = false;
    }
    if (show) engine::Log::Info("First run");
    // The listener holds a Ref instead of the raw pointer and checks it before the call, so a
    // component that is already gone is skipped.
    engine::Ref<FirstRun> self(this);
    languageListener_ = platform::Localization::Instance().on_language_changed.Add([self] {
        if (FirstRun* f = self.get()) f->SetInstructionData();
    });
    if (popup) {
        if (show)
            popup->Show();
        else
            popup->Hide();
    }
}

void FirstRun::OnDestroy() {
    platform::Localization::Instance().on_language_changed.Remove(languageListener_);
}

void FirstRun::DoneFirstRun() {
    engine().prefs().SetInt(PrefSpace::Basic, kKey, 1);
}

void FirstRun::SetInstructionData() {
    // With three pages, 0 to 2 pass and 3 is logged and dropped; an empty list rejects every
    // number. This keeps the indexing below in range.
    if (instructionNumber < 0 || instructionNumber >= int(_infoContainer.size())) {
        engine::Log::Errorf("FirstRun: there is no instruction page {} (the popup has {})", instructionNumber,
                            _infoContainer.size());
        return;
    }
    const InfoHolder& page = _infoContainer[std::size_t(instructionNumber)];
    if (engine::Image* image = _infoImage.get()) image->sprite = page.newInfoImage;
    if (engine::Text* text = _infoText.get())
        text->SetText(page.term.empty()
                          ? page.newinfoText
                          : platform::Localization::Instance().Phrase(page.term, page.newinfoText));
    if (engine::Button* left = leftButton.get()) left->SetInteractable(page.isLeftButtonActive);
    if (engine::Button* right = rightButton.get()) right->SetInteractable(page.isRightButtonActive);
}

void FirstRun::NextInstruction() {
    // With three pages, 1 becomes 2 and 2 stays 2; the page is redrawn either way.
    if (instructionNumber + 1 < int(_infoContainer.size())) ++instructionNumber;
    SetInstructionData();
}

void FirstRun::PreviousInstruction() {
    if (instructionNumber > 0) --instructionNumber;
    SetInstructionData();
}
