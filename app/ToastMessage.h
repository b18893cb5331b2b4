#pragma once
// The toast that confirms a deletion: "<name> has been deleted." fades in and out over 4.5 seconds.
// Showing it also clears the downloaded pack of the current series from the content cache, unless
// `clearsCurrentPack` is off (a screen that deletes exactly what the user chose, and says so).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

class ToastMessage : public engine::Component {
  public:
    // While a toast is on screen a second one only changes the text.
    void ShowToastMessage(std::string productName);
    // Shows `message` as it is, clearing nothing.
    void ShowText(std::string message);

    static void Describe(engine::Schema<ToastMessage>& s) {
        s.field("cg", &ToastMessage::cg).field("text", &ToastMessage::text);
        s.field("tweenIsPlaying", &ToastMessage::tweenIsPlaying);
        s.field("clearsCurrentPack", &ToastMessage::clearsCurrentPack);
        s.op("ShowText", &ToastMessage::ShowText);
        s.op("ShowToastMessage", &ToastMessage::ShowToastMessage);
    }

    engine::Ref<engine::CanvasGroup> cg;
    engine::Ref<engine::Text> text;
    bool tweenIsPlaying = false;
    bool clearsCurrentPack = true;

  private:
    // Sets the text; starts the fade unless one runs. False when one was running.
    bool Show(const std::string& message);
};
