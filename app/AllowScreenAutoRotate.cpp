/*
 * Writes the engine's shared screen settings from this component's flags. Start launches a routine
 * that holds one orientation for a short while and then hands over to auto-rotation. The three
 * public setters write the same settings directly, so what they set while the routine is still
 * waiting is overwritten when it resumes.
 */
#include "app/AllowScreenAutoRotate.h"

#include "engine/core/Engine.h"

using engine::ScreenOrientation;

void AllowScreenAutoRotate::Start() {
    StartRoutine(SetUpRotation());
}

engine::Routine AllowScreenAutoRotate::SetUpRotation() {
    engine::Screen& screen = engine().screen();
    if (disableRotation) {
        screen.autorotateToLandscapeLeft = false;
        screen.autorotateToLandscapeRight = false;
        screen.autorotateToPortrait = false;
        screen.autorotateToPortraitUpsideDown = false;
        co_return;
    }
    // The choice looks at landscapeLeft only; the portrait flag plays no part until the
    // permissions are set below.
    screen.orientation = landscapeLeft ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
    co_await engine::Seconds{1.2f};
    screen.orientation = ScreenOrientation::AutoRotation;
    co_await engine::EndOfFrame{};
    screen.autorotateToLandscapeLeft = landscapeLeft;
    screen.autorotateToLandscapeRight = landscapeRight;
    screen.autorotateToPortrait = portrait;
    screen.autorotateToPortraitUpsideDown = portraitUpsideDown;
    co_await engine::EndOfFrame{};
    screen.orientation = ScreenOrientation::AutoRotation;
}

// Both portrait directions are shut out here whatever their flags say, while the two landscape
// sides follow theirs; SetDefault brings the portrait flags back.
void AllowScreenAutoRotate::SetOrientationLandscapeLeft() {
    engine::Screen& screen = engine().screen();
    screen.orientation = ScreenOrientation::AutoRotation;
    screen.autorotateToLandscapeLeft = landscapeLeft;
    screen.autorotateToLandscapeRight = landscapeRight;
    screen.autorotateToPortrait = false;
    screen.autorotateToPortraitUpsideDown = false;
}

void AllowScreenAutoRotate::SetOrientationPortrait() {
    engine().screen().orientation = ScreenOrientation::Portrait;
}

void AllowScreenAutoRotate::SetDefault() {
    engine::Screen& screen = engine().screen();
    screen.orientation = ScreenOrientation::AutoRotation;
    screen.autorotateToLandscapeLeft = landscapeLeft;
    screen.autorotateToLandscapeRight = landscapeRight;
    screen.autorotateToPortrait = portrait;
    screen.autorotateToPortraitUpsideDown = portraitUpsideDown;
}
