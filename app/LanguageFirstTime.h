#pragma once
// The language alert shown when the start scene opens, and the record of the language picked in it.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"
#include "engine/ui/View.h"

class LanguageFirstTime : public engine::Component {
  public:
    void SetLanguagePref(int num);

    void Start() override;
    static void Describe(engine::Schema<LanguageFirstTime>& s) {
        s.field("languageSelectView", &LanguageFirstTime::languageSelectView);
        s.field("alertSurroundingView", &LanguageFirstTime::alertSurroundingView);
        s.op("SetLanguagePref", &LanguageFirstTime::SetLanguagePref);
    }

    engine::Ref<engine::View> languageSelectView;
    engine::Ref<engine::View> alertSurroundingView;
};
