/*
 * Enters each AR component class in the engine's registry under a string equal to its class name,
 * after passing control to the tracking platform's own registration and before that to nothing
 * else. A new component needs its header included above and its own Add line below.
 */
#include "ar/Register.h"

#include "ar/ARSceneInstructionManager.h"
#include "ar/ARSession.h"
#include "ar/ARStabilise.h"
#include "ar/ContentSound.h"
#include "ar/DisplayViewOnTracked.h"
#include "ar/DynamicDataSetLoaderTest.h"
#include "ar/EnableDisablePersistant.h"
#include "ar/ImageTargetLoader.h"
#include "ar/InstantiateOnTracked.h"
#include "ar/LoadAddressablePrefabIT.h"
#include "ar/LocalDataSetLoader.h"
#include "ar/PersistentObjectManager.h"
#include "ar/PersistentObjectTrackable.h"
#include "ar/QuizManager.h"
#include "ar/ScanOverlay.h"
#include "ar/TrackingReactions.h"
#include "engine/reflect/Registry.h"
#include "platform/tracking/Tracking.h"

void RegisterArComponents() {
    platform::RegisterTrackingComponents();
    engine::Registry& r = engine::Registry::Instance();
    // The four quiz components are added by their own source file, so a further quiz class belongs
    // in that function and not in this list.
    RegisterQuizManagerComponents();

    r.Add<ARManager>("ARManager");
    r.Add<Autofocus>("Autofocus");
    r.Add<SetExtendedTracking>("SetExtendedTracking");
    r.Add<SetSimultaneousTarget>("SetSimultaneousTarget");
    r.Add<ARStabilise>("ARStabilise");
    r.Add<ARSceneInstructionManager>("ARSceneInstructionManager");
    r.Add<ScanOverlay>("ScanOverlay");

    r.Add<ImageTargetLoader>("ImageTargetLoader");
    r.Add<LocalDataSetLoader>("LocalDataSetLoader");
    r.Add<ServerDatasetLoader>("ServerDatasetLoader");
    r.Add<DynamicDataSetLoaderTest>("DynamicDataSetLoaderTest");

    r.Add<LoadAddressablePrefabIT>("LoadAddressablePrefabIT");
    r.Add<LoadAddressablePrefab>("LoadAddressablePrefab");
    r.Add<PersistentObjectManager>("PersistentObjectManager");
    // PersistentTrackable, the shared base of this class and the next, has no entry of its own.
    r.Add<PersistentObjectTrackable>("PersistentObjectTrackable");
    r.Add<PersistentReareTrackable>("PersistentReareTrackable");
    r.Add<EnableDisablePersistant>("EnableDisablePersistant");

    // The classes derived from TrackingReaction are entered one by one, while that base is left
    // out; its fields reach them through the base call in their Describe.
    r.Add<PlayAudioOnTracked>("PlayAudioOnTracked");
    r.Add<SoundPlayOnTrackable>("SoundPlayOnTrackable");
    r.Add<HideRerePanelOnTracked>("HideRerePanelOnTracked");
    r.Add<TrackedMenu>("TrackedMenu");
    r.Add<ButtonImageTarget>("ButtonImageTarget");
    r.Add<InstantiateOnTracked>("InstantiateOnTracked");
    r.Add<InstantiateDino>("InstantiateDino");
    r.Add<DisplayViewOnTracked>("DisplayViewOnTracked");
    r.Add<SetActiveGameObjectOnTrack>("SetActiveGameObjectOnTrack");
    r.Add<OntrackedOverlay>("OntrackedOverlay");
    r.Add<ContentSound>("ContentSound");
}
