#include "scenes/Register.h"

#include "engine/reflect/Registry.h"
#include "scenes/Grids_Robot.h"
#include "scenes/GridsManager.h"
#include "scenes/TrackedCardEvents.h"

void RegisterSceneComponents() {
    engine::Registry& r = engine::Registry::Instance();
    r.Add<TrackedCardEvents>("TrackedCardEvents");
    r.Add<GridsManager>("GridsManager");
    r.Add<Grids_Robot>("Grids_Robot");
}
