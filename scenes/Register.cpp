/*
 * Enters the scene component types in the engine's single registry, pairing each C++ type with the
 * string it is registered under. One function does it all in a run of Add calls and keeps no state
 * of its own. Each type is a template argument, so its header has to be included above; a new
 * component needs both its header and an Add line. No component is created here.
 */
#include "scenes/Register.h"

#include "engine/reflect/Registry.h"
#include "scenes/AnatomyControllers.h"
#include "scenes/AnimationSwitches.h"
#include "scenes/AudioSwaps.h"
#include "scenes/BlockPath.h"
#include "scenes/ButtonInfoManager.h"
#include "scenes/ContentSwitches.h"
#include "scenes/CrossSectionInfo.h"
#include "scenes/DisplayTitleOnSelection.h"
#include "scenes/EnableDisableGameobjects.h"
#include "scenes/FollowObject.h"
#include "scenes/GridsManager.h"
#include "scenes/Grids_Robot.h"
#include "scenes/InfoPanels.h"
#include "scenes/InterchangeAudioClipLabels.h"
#include "scenes/ObjectOutlineSelection.h"
#include "scenes/PeriodicCube.h"
#include "scenes/ResetModelObject.h"
#include "scenes/SceneBehaviours.h"
#include "scenes/SelectionManager.h"
#include "scenes/SnowyOwl.h"
#include "scenes/SpinObject.h"
#include "scenes/Toggles.h"
#include "scenes/TrackedCardEvents.h"
#include "scenes/TrafficLight.h"
#include "scenes/TransformationGrid.h"
#include "scenes/EllipsePoints.h"
#include "scenes/ExloderView.h"
#include "scenes/Explosion.h"
#include "scenes/GravityTowardsCard.h"
#include "scenes/RotateSkybox.h"
#include "scenes/SolarSystemRaycaster.h"

// Must run before anything looks these types up by name. The strings are separate literals, so
// renaming a class does not change its registered name, and data that uses the old name keeps
// matching only while the literal stays as it is.
void RegisterSceneComponents() {
    // Held by reference so that the additions reach the shared instance.
    engine::Registry& r = engine::Registry::Instance();
    r.Add<TrackedCardEvents>("TrackedCardEvents");
    r.Add<GridsManager>("GridsManager");
    r.Add<Grids_Robot>("Grids_Robot");

    r.Add<EnableDisableGameobjects>("EnableDisableGameobjects");
    r.Add<EnableDisableViews>("EnableDisableViews");
    // Not to be confused with InterchangeAudioSource and InterchangeAudioClip further down, which
    // are separate types under their own names.
    r.Add<InterchangeAudioClipLabels>("InterchangeAudioClipLabels");
    r.Add<ResetModelObject>("ResetModelObject");
    r.Add<DigestiveController>("DigestiveController");
    r.Add<HeartController>("HeartController");
    r.Add<LungController>("LungController");
    r.Add<UrinarySystemController>("UrinarySystemController");
    r.Add<SkeletonController>("SkeletonController");

    r.Add<CrossSectionInfo>("CrossSectionInfo");
    r.Add<CrossectionObjectSelector>("CrossectionObjectSelector");
    r.Add<OrthographicInfo>("OrthographicInfo");

    r.Add<InterchangeGameObject>("InterchangeGameObject");
    r.Add<InterchangeTrexElephant>("InterchangeTrexElephant");
    r.Add<TapPlayAnimation>("TapPlayAnimation");
    r.Add<ToggleGameobject>("ToggleGameobject");
    r.Add<CameraPanel>("CameraPanel");
    r.Add<TransformationGrid>("TransformationGrid");
    r.Add<SpinObject>("SpinObject");
    // InfoSetup, registered below, holds a typed reference to this component.
    r.Add<InterchangeAudioSource>("InterchangeAudioSource");
    r.Add<ChangeSecondaryAudio>("ChangeSecondaryAudio");

    r.Add<Game_Controller>("Game_Controller");
    r.Add<Player_Controller>("Player_Controller");
    r.Add<Player_Trigger>("Player_Trigger");

    r.Add<SelectionManager>("SelectionManager");
    r.Add<ReturnDefaultColor>("ReturnDefaultColor");
    r.Add<InfoRaycastSelector>("InfoRaycastSelector");
    // This type and the next four come from InfoPanels.h. They work together through typed
    // references, such as the one GenerateObjectOnClick holds to ModelInfoManager.
    r.Add<InfoManager>("InfoManager");
    r.Add<ModelInformation>("ModelInformation");
    r.Add<ModelInfoManager>("ModelInfoManager");
    r.Add<InfoSetup>("InfoSetup");
    r.Add<GenerateObjectOnClick>("GenerateObjectOnClick");
    r.Add<ButtonInfoManager>("ButtonInfoManager");
    r.Add<DisplayTitleOnSelection>("DisplayTitleOnSelection");
    r.Add<ObjectOutlineSelection>("ObjectOutlineSelection");
    r.Add<InterchangeAudioClip>("InterchangeAudioClip");
    r.Add<RocketAnimationEvent>("RocketAnimationEvent");
    r.Add<AnimatorFix>("AnimatorFix");
    // The lower-case name is the class's own spelling, and the string repeats it exactly.
    r.Add<actions>("actions");
    r.Add<ChangeSeasonsPosition>("ChangeSeasonsPosition");
    r.Add<ChangeShaderEffect>("ChangeShaderEffect");
    r.Add<ImageSelectionOnClick>("ImageSelectionOnClick");
    r.Add<DestroyPrefab>("DestroyPrefab");
    r.Add<TextFollowObject>("TextFollowObject");
    r.Add<UIComponentFollowObject>("UIComponentFollowObject");
    r.Add<SmoothUIFollow>("SmoothUIFollow");

    r.Add<SolarSystemRaycaster>("SolarSystemRaycaster");
    r.Add<EllipsePoints>("EllipsePoints");
    r.Add<RotateSkybox>("RotateSkybox");
    r.Add<Explosion>("Explosion");
    r.Add<GravityTowardsCard>("GravityTowardsCard");
    r.Add<ExloderView>("ExloderView");
    // This type and the next three come from PeriodicCube.h. ElementsPreset in the same header
    // also has a Describe, but it is a plain struct held as a field of GeneratePeriodicCube and
    // not a component, so it has no entry here.
    r.Add<GeneratePeriodicCube>("GeneratePeriodicCube");
    r.Add<NormalMode_RotObject>("NormalMode_RotObject");
    r.Add<NormalMode_RotAtomic>("NormalMode_RotAtomic");
    r.Add<NormalMode_AtomInfo>("NormalMode_AtomInfo");
    r.Add<TrafficLightStateManager>("TrafficLightStateManager");
    r.Add<TrafficLightStateTrigger>("TrafficLightStateTrigger");
    r.Add<LerpAlpha>("LerpAlpha");
    r.Add<ChameleonTextureChange>("ChameleonTextureChange");
    r.Add<CountDownCounter>("CountDownCounter");
    r.Add<RotateClamp>("RotateClamp");
    r.Add<SnowyOwl>("SnowyOwl");
    r.Add<CameraLookAtOwl>("CameraLookAtOwl");
    r.Add<LoopBehaviour>("LoopBehaviour");
    r.Add<AnimationDelay>("AnimationDelay");
}
