/*
 * Gives cards a fixed found and lost sequence, with hooks for what each kind of card adds.
 * TrackingReaction switches the content and then calls FoundAdds or LostAdds; both entry points
 * are final, so a derived class can add to the sequence but not reorder or skip it. Targets left
 * unset are passed over.
 */
#include "ar/TrackingReactions.h"

#include "engine/core/SceneObject.h"

void TrackingReaction::OnTrackingFound() {
    platform::SetTargetContentEnabled(object(), true);
    FoundAdds();
}

void TrackingReaction::OnTrackingLost() {
    platform::SetTargetContentEnabled(object(), false);
    LostAdds();
}

// ---- PlayAudioOnTracked ----

void PlayAudioOnTracked::Describe(engine::Schema<PlayAudioOnTracked>& s) {
    s.base<TrackingReaction>();
    s.field("audioSource", &PlayAudioOnTracked::audioSource);
}

void PlayAudioOnTracked::FoundAdds() {
    if (auto* a = audioSource.get()) a->Play();
}

void PlayAudioOnTracked::LostAdds() {
    if (auto* a = audioSource.get()) a->Stop();
}

// ---- SoundPlayOnTrackable ----

void SoundPlayOnTrackable::Describe(engine::Schema<SoundPlayOnTrackable>& s) {
    s.base<TrackingReaction>();
    s.field("sounds", &SoundPlayOnTrackable::sounds);
}

// Only the loss is handled: these sounds are stopped here but not started by a find.
void SoundPlayOnTrackable::LostAdds() {
    for (auto& sound : sounds)
        if (auto* a = sound.get()) a->Stop();
}

// ---- HideRerePanelOnTracked ----

void HideRerePanelOnTracked::Describe(engine::Schema<HideRerePanelOnTracked>& s) {
    s.base<TrackingReaction>();
    s.field("reareView", &HideRerePanelOnTracked::reareView)
        .field("recordingBar", &HideRerePanelOnTracked::recordingBar);
}

// There is no LostAdds counterpart, so losing the card does not bring the bar or the view back.
void HideRerePanelOnTracked::FoundAdds() {
    if (auto* bar = recordingBar.get()) bar->SetActive(false);
    if (auto* v = reareView.get()) v->Hide();
}

// ---- TrackedMenu ----

void TrackedMenu::Describe(engine::Schema<TrackedMenu>& s) {
    s.base<TrackingReaction>();
    s.field("trackedView", &TrackedMenu::trackedView)
        .field("hideOnTrackingLost", &TrackedMenu::hideOnTrackingLost);
    s.op("HideTrackedMenu", &TrackedMenu::HideTrackedMenu);
}

void TrackedMenu::HideTrackedMenu() {
    if (auto* v = trackedView.get()) v->Hide();
}

void TrackedMenu::FoundAdds() {
    if (auto* v = trackedView.get()) v->Show();
}

// With hideOnTrackingLost false, the default, the menu outlives the card's loss until
// HideTrackedMenu is called.
void TrackedMenu::LostAdds() {
    if (hideOnTrackingLost) HideTrackedMenu();
}

// ---- ButtonImageTarget ----

void ButtonImageTarget::Describe(engine::Schema<ButtonImageTarget>& s) {
    s.base<TrackingReaction>();
    s.field("trackedView", &ButtonImageTarget::trackedView);
    s.field("hideOnTrackingLost", &ButtonImageTarget::hideOnTrackingLost);
    s.field("buttonLists", &ButtonImageTarget::buttonLists);
    s.op("HideTrackedMenu", &ButtonImageTarget::HideTrackedMenu);
}

void ButtonImageTarget::HideTrackedMenu() {
    if (auto* v = trackedView.get()) v->Hide();
}

void ButtonImageTarget::FoundAdds() {
    if (auto* v = trackedView.get()) v->Show();
    // Every listed button is set to its entry's isActive, so an entry with false hides its button.
    // LostAdds does not undo this; it can only hide the view.
    for (auto& entry : buttonLists)
        if (auto* button = entry.buttonType.get()) button->SetActive(entry.isActive);
}

void ButtonImageTarget::LostAdds() {
    if (hideOnTrackingLost) HideTrackedMenu();
}
