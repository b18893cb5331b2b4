#pragma once
// The floor of the robot game: rows of cells (each row object's children, in order), the floor
// materials, and whether the grid's card is in view. One per scene; the robot finds it as `instance`.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"
#include "engine/render/Material.h"

class GridsManager : public engine::Component {
  public:
    // Cells are addressed by one digit each way in the robot's program.
    static constexpr int kMaxCells = 10;

    void readyGrid();
    // The cell at row r, column c, or null outside the grid (rows may differ in length).
    engine::SceneObject* getGrid(int r, int c);
    void Track(bool tracked);
    void StartGame();

    void Awake() override;
    void OnDestroy() override;
    static void Describe(engine::Schema<GridsManager>& s);

    static inline engine::Ref<GridsManager> instance;

    std::vector<engine::Ref<engine::SceneObject>> rowList;
    std::vector<std::vector<engine::Ref<engine::SceneObject>>> allGrid;
    int row = 0;
    int column = 0;
    bool isTrack = false;
    std::shared_ptr<engine::Material> Selected;
    std::shared_ptr<engine::Material> UnSelected;
    engine::Ref<engine::SceneObject> StartingRobot;
    bool startGame = false;
};

// Gives every mesh renderer of `cell` (and below it) `material`; nothing when either is missing.
void SetFloorMaterial(engine::SceneObject* cell, const std::shared_ptr<engine::Material>& material);
