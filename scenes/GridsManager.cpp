/*
 * Turns the children of the row objects into a table of cells and hands them out by row and column
 * through one shared instance. Awake builds the table, and readyGrid can be called again to
 * rebuild it. Lookups are checked against the table itself, so a refused or empty grid gives null
 * cells.
 */
#include "scenes/GridsManager.h"

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/render/MeshRenderer.h"

void GridsManager::Describe(engine::Schema<GridsManager>& s) {
    // The table and its row and column counts are left out, because readyGrid derives them from
    // rowList.
    s.field("rowList", &GridsManager::rowList)
        .field("isTrack", &GridsManager::isTrack)
        .field("Selected", &GridsManager::Selected)
        .field("UnSelected", &GridsManager::UnSelected)
        .field("StartingRobot", &GridsManager::StartingRobot)
        .field("startGame", &GridsManager::startGame);
    s.op("readyGrid", &GridsManager::readyGrid)
        .op("Track", &GridsManager::Track)
        .op("StartGame", &GridsManager::StartGame);
}

void GridsManager::Awake() {
    instance.Reset(this);
    readyGrid();
}

void GridsManager::OnDestroy() {
    // A grid that has meanwhile registered itself in its own Awake keeps the reference.
    if (instance.get() == this) instance.Reset();
}

void GridsManager::readyGrid() {
    // Cleared first, so that a refusal further down leaves an empty grid and not the previous one.
    // The new rows are gathered in a local table and taken over only once they have passed both
    // limits.
    allGrid.clear();
    row = 0;
    column = 0;
    if (rowList.empty()) {
        engine::Log::Error("<color=yellow>GridsManager: the grid has no rows</color>");
        return;
    }
    std::vector<std::vector<engine::Ref<engine::SceneObject>>> grid;
    for (std::size_t r = 0; r < rowList.size(); ++r) {
        std::vector<engine::Ref<engine::SceneObject>> cells;
        // A missing row still takes its place as an empty one, so the rows after it keep their
        // numbers.
        if (engine::SceneObject* rowObject = rowList[r].get()) {
            for (auto& child : rowObject->children()) cells.emplace_back(child.get());
        } else {
            engine::Log::Warningf("<color=yellow>GridsManager: row {} is missing; it has no cells</color>",
                                  r);
        }
        if (int(cells.size()) > kMaxCells) {
            engine::Log::Errorf(
                "<color=yellow>GridsManager: row {} has {} cells; a grid has at most {} columns</color>", r,
                cells.size(), kMaxCells);
            return;
        }
        grid.push_back(std::move(cells));
    }
    if (int(grid.size()) > kMaxCells) {
        engine::Log::Errorf("<color=yellow>GridsManager: {} rows; a grid has at most {} rows</color>",
                            grid.size(), kMaxCells);
        return;
    }
    allGrid = std::move(grid);
    row = int(allGrid.size());
    // This is the length of the first row only; getGrid goes by the length of the row asked for.
    column = int(allGrid[0].size());
}

engine::SceneObject* GridsManager::getGrid(int r, int c) {
    engine::Log::Info("Try to get : " + std::to_string(r) + "  " + std::to_string(c));
    // The row is checked before allGrid[r] is read for its length, so the order of these tests
    // matters.
    if (r < 0 || c < 0 || r >= int(allGrid.size()) || c >= int(allGrid[r].size())) return nullptr;
    return allGrid[r][c].get();
}

void GridsManager::Track(bool tracked) {
    isTrack = tracked;
    // StartGame only sets the flag, so the starting robot is hidden by the next call of Track, not
    // at once.
    if (auto* robot = StartingRobot.get()) robot->SetActive(tracked && !startGame);
}

void GridsManager::StartGame() {
    startGame = true;
}

void SetFloorMaterial(engine::SceneObject* cell, const std::shared_ptr<engine::Material>& material) {
    if (!cell || !material) return;
    for (auto* r : cell->GetComponentsInChildren<engine::MeshRenderer>(true)) r->materials = {material};
}
