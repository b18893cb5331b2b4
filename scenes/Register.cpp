#include "scenes/Register.h"

#include "engine/reflect/Registry.h"
#include "scenes/AnatomyControllers.h"
#include "scenes/AudioSwaps.h"
#include "scenes/CrossSectionInfo.h"
#include "scenes/EnableDisableGameobjects.h"
#include "scenes/GridsManager.h"
#include "scenes/Grids_Robot.h"
#include "scenes/InterchangeAudioClipLabels.h"
#include "scenes/PeriodicCube.h"
#include "scenes/ResetModelObject.h"
#include "scenes/SceneBehaviours.h"
#include "scenes/SnowyOwl.h"
#include "scenes/SpinObject.h"
#include "scenes/Toggles.h"
#include "scenes/TrackedCardEvents.h"
#include "scenes/TrafficLight.h"
#include "scenes/TransformationGrid.h"

void RegisterSceneComponents() {
    engine::Registry& r = engine::Registry::Instance();
    r.Add<TrackedCardEvents>("TrackedCardEvents");
    r.Add<GridsManager>("GridsManager");
    r.Add<Grids_Robot>("Grids_Robot");

    r.Add<EnableDisableGameobjects>("EnableDisableGameobjects");
    r.Add<EnableDisableViews>("EnableDisableViews");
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
    r.Add<InterchangeAudioSource>("InterchangeAudioSource");
    r.Add<ChangeSecondaryAudio>("ChangeSecondaryAudio");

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
