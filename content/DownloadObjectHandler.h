/*
 * Ties a text and a slider together as one progress display that scenes can wire up by name.
 */
#pragma once
// A download's progress on screen: a percentage text and a bar.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

class DownloadObjectHandler : public engine::Component {
  public:
    // Both widgets get the same unscaled number, so the slider's range must match the percentage.
    void UpdateProgress(float progress);

    static void Describe(engine::Schema<DownloadObjectHandler>& s) {
        s.field("progressTextObject", &DownloadObjectHandler::progressTextObject);
        s.field("sliderBar", &DownloadObjectHandler::sliderBar);
        s.op("UpdateProgress", &DownloadObjectHandler::UpdateProgress);
    }

    engine::Ref<engine::Text> progressTextObject;
    engine::Ref<engine::Slider> sliderBar;
};
