/*
 * Writes one progress value to the percentage text and the bar, skipping whichever is unset.
 */
#include "content/DownloadObjectHandler.h"

#include "content/NumberFormat.h"

void DownloadObjectHandler::UpdateProgress(float progress) {
    if (engine::Text* t = progressTextObject.get()) t->SetText(content::FormatGeneral(progress) + " %");
    if (engine::Slider* s = sliderBar.get()) s->SetValue(progress);
}
