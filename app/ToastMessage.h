#pragma once
// The toast that confirms a deletion: "<name> has been deleted." fades in and out over 4.5 seconds.
// Showing it also clears the downloaded pack of the current series from the content cache.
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

    static void Describe(engine::Schema<ToastMessage>& s) {
        s.field("cg", &ToastMessage::cg).field("text", &ToastMessage::text);
        s.field("tweenIsPlaying", &ToastMessage::tweenIsPlaying);
        s.op("ShowToastMessage", &ToastMessage::ShowToastMessage);
    }

    engine::Ref<engine::CanvasGroup> cg;
    engine::Ref<engine::Text> text;
    bool tweenIsPlaying = false;
};
