/*
 * Declares a component driven by flags: Start hands them to a private routine, and the operations
 * registered in Describe can change the screen again later.
 */
#pragma once
// Screen orientation set-up of a scene: a fixed orientation first, then auto-rotation within the
// orientations this scene allows; or no rotation at all.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/reflect/Schema.h"

class AllowScreenAutoRotate : public engine::Component {
  public:
    void Start() override;
    void SetOrientationLandscapeLeft();
    void SetOrientationPortrait();
    void SetDefault();

    static void Describe(engine::Schema<AllowScreenAutoRotate>& s) {
        s.field("landscapeLeft", &AllowScreenAutoRotate::landscapeLeft);
        s.field("landscapeRight", &AllowScreenAutoRotate::landscapeRight);
        s.field("portrait", &AllowScreenAutoRotate::portrait);
        s.field("portraitUpsideDown", &AllowScreenAutoRotate::portraitUpsideDown);
        s.field("disableRotation", &AllowScreenAutoRotate::disableRotation);
        s.op("SetOrientationLandscapeLeft", &AllowScreenAutoRotate::SetOrientationLandscapeLeft);
        s.op("SetOrientationPortrait", &AllowScreenAutoRotate::SetOrientationPortrait);
        s.op("SetDefault", &AllowScreenAutoRotate::SetDefault);
    }

    // With these defaults all four directions are allowed and the set-up begins in landscape left;
    // clearing landscapeLeft makes it begin in portrait.
    bool landscapeLeft = true;
    bool landscapeRight = true;
    bool portrait = true;
    bool portraitUpsideDown = true;
    // Takes precedence over the four flags above during set-up; the three setters do not consult
    // it.
    bool disableRotation = false;

  private:
    engine::Routine SetUpRotation();
};
