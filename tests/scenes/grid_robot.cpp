// The robot game on a small grid: programs recorded from the arrows, undo, the run and its panels, the
// card's tracking, and the grids refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/SceneFile.h"
#include "engine/ui/Button.h"
#include "engine/ui/Selection.h"
#include "scenes/GridsManager.h"
#include "scenes/Grids_Robot.h"
#include "scenes/Register.h"

using namespace engine;

namespace {

// Each test builds a whole game scene from JSON, taps its buttons, steps the engine in 0.02 s
// frames and reads the robot's public state, the icons under the strip and the active panels. A
// recorded step is "M" with row and column for a move, "RL" or "RR" for a turn, and "N" for a move
// that finds no cell. The robot starts at row 0, column 1, facing 90. Forward is row + 1 at 90,
// column + 1 at 180, row - 1 at 270 and column - 1 at 0. The star closes a program, and Go runs
// only a closed one.
constexpr float kCell = 0.02f;

// Rows of the given lengths; cell (r, c) sits at (c, 0, r) cells from the origin.
Json Grid(const std::vector<int>& rowLengths) {
    // Starts as an array, so an empty list of lengths still gives a valid floor with no children.
    Json rows = Json::array();
    for (std::size_t r = 0; r < rowLengths.size(); ++r) {
        Json cells = Json::array();
        for (int c = 0; c < rowLengths[r]; ++c)
            cells.push_back({{"name", "C" + std::to_string(c)},
                             {"position", {c * kCell, 0, 0}},
                             {"components", {{{"type", "MeshRenderer"}, {"shape", "Quad"}}}}});
        // A cell's position is local to its row: the row supplies z and the cell supplies x. Cell
        // (2, 1) thus ends at x 0.02, z 0.04.
        rows.push_back(
            {{"name", "R" + std::to_string(r)}, {"position", {0, 0, r * kCell}}, {"children", cells}});
    }
    return rows;
}

// A tap reaches the robot through the scene's own click wiring, by path, component name and
// operation name, so these strings must match the objects built in RobotGame.
Json Button(const std::string& name, const std::string& op) {
    return {{"name", name},
            {"components",
             {{{"type", "Button"},
               {"onClick", {{{"target", "Game/Robot"}, {"component", "Grids_Robot"}, {"op", op}}}}}}},
            {"children",
             {{{"name", "Child"}, {"active", false}, {"components", {{{"type", "Text"}, {"text", name}}}}}}}};
}

// The two pointers are borrowed from the engine declared above them and last only as long as it
// does. The default goal (2, 1) is two steps straight ahead of the start.
struct RobotGame {
    Engine engine;
    GridsManager* grid = nullptr;
    Grids_Robot* robot = nullptr;

    // Component types must be registered before Instantiate, because the JSON names them by
    // string. Tracking is switched on before any press, since an untracked card ignores the
    // arrows.
    explicit RobotGame(std::vector<int> rowLengths = {3, 3, 3}, int endRow = 2, int endCol = 1) {
        Registry::Instance();
        RegisterEngineComponents();
        RegisterSceneComponents();
        // The manager finds its rows by path, so these names must follow the ones Grid gives, in
        // the same order.
        Json rowPaths = Json::array();
        for (std::size_t r = 0; r < rowLengths.size(); ++r)
            rowPaths.push_back("Game/Floor/R" + std::to_string(r));
        Json game = {{"name", "Game"},
                     {"children",
                      {{{"name", "Floor"}, {"children", Grid(rowLengths)}},
                       {{"name", "Manager"},
                        {"components",
                         {{{"type", "GridsManager"},
                           {"rowList", rowPaths},
                           {"Selected", {{"name", "Selected"}, {"color", {1, 0.8, 0, 1}}}},
                           {"UnSelected", {{"name", "UnSelected"}, {"color", {1, 1, 1, 1}}}}}}}},
                       {{"name", "Robot"},
                        {"components",
                         {{{"type", "AudioSource"}},
                          {{"type", "Grids_Robot"},
                           {"EndRow", endRow},
                           {"EndCol", endCol},
                           {"GoBtn", "Game/UI/Go"},
                           {"StarBtn", "Game/UI/Star"},
                           {"BackBtn", "Game/UI/Back"},
                           {"stepParent", "Game/UI/Strip"},
                           {"Blocker", "Game/UI/Blocker"},
                           {"ClearStage", "Game/UI/Clear"},
                           {"Failed", "Game/UI/Failed"}}}}},
                       {{"name", "UI"},
                        {"children",
                         {Button("Up", "buttonUp"),
                          Button("Down", "buttonDown"),
                          Button("Left", "buttonLeft"),
                          Button("Right", "buttonRight"),
                          Button("Star", "buttonStar"),
                          Button("Go", "buttonGo"),
                          Button("Back", "buttonBack"),
                          {{"name", "Strip"}},
                          {{"name", "Blocker"}, {"active", false}},
                          {{"name", "Clear"}, {"active", false}},
                          {{"name", "Failed"}, {"active", false}}}}}}}};
        SceneDocument doc;
        doc.name = "Game";
        doc.json = {{"objects", {game}}};
        Instantiate(engine, doc);
        grid = engine.FindObjectOfType<GridsManager>();
        robot = engine.FindObjectOfType<Grids_Robot>();
        grid->Track(true);
        Settle();
    }

    // Inactive objects included.
    SceneObject* Find(const std::string& path) { return engine.Find("Game")->Find(path.substr(5)); }
    // Half a second is also the length of the walk to the start cell, so a model that was going to
    // move has had time to show it.
    void Settle() { engine.RunFor(0.5, 0.02f); }
    // Presses the buttons by letter: U D L R (arrows), S star, G go, B back.
    void Press(const std::string& keys) {
        // One frame follows each tap, so a press is handled before the next one is made. Any
        // letter outside the list falls through to Back.
        for (char k : keys) {
            const char* name = k == 'U'   ? "Up"
                               : k == 'D' ? "Down"
                               : k == 'L' ? "Left"
                               : k == 'R' ? "Right"
                               : k == 'S' ? "Star"
                               : k == 'G' ? "Go"
                                          : "Back";
            // The namespace is spelled out because the Button helper above hides the engine's
            // class of that name.
            auto* b = Find(std::string("Game/UI/") + name)->GetComponent<engine::Button>();
            b->Tap();
            engine.Frame(0.02f);
        }
    }
    // Reads the object's own flag, not its parents'. The path must exist and start with "Game/",
    // because Find cuts those five characters and the result is used unchecked.
    bool Shown(const std::string& path) { return Find(path)->activeSelf(); }
    // Only for cells that exist: getGrid gives null when there is no such cell.
    Vec3 CellPosition(int r, int c) { return grid->getGrid(r, c)->transform().position(); }
};

// Moves are worked out from the position and facing reached so far in the program. In "LU" the
// left turn takes 90 to 0, where forward is column - 1, so the move from (0, 1) is recorded as
// M00.
TEST(GridRobot, ProgrammingRecordsStepsFromWhereTheProgramStands) {
    struct Case {
        std::vector<int> rows;
        std::string keys;
        std::vector<std::string> steps;
        float facing;
    };
    const Case cases[] = {
        {{3, 3, 3}, "U", {"M11"}, 90},
        {{3, 3, 3}, "LU", {"RL", "M00"}, 0},
        {{3, 3, 3}, "RU", {"RR", "M02"}, 180},
        {{3, 3, 3}, "LLU", {"RL", "RL", "N"}, 270},  // 270, not -90: forward aims at row -1
        {{3, 3, 3}, "LLL", {"RL", "RL", "RL"}, 180},
        {{3, 3, 3}, "D", {"N"}, 90},                          // back from row 0 leaves the grid
        {{3, 3, 3}, "UD", {"M11", "M01"}, 90},                // back steps without turning
        {{3, 3, 2}, "UURU", {"M11", "M21", "RR", "N"}, 180},  // row 2 has no column 2
    };
    for (const Case& c : cases) {
        RobotGame g(c.rows);
        g.Press(c.keys);
        EXPECT_EQ(g.robot->steps, c.steps) << c.keys;
        EXPECT_FLOAT_EQ(g.robot->currentFacing, c.facing) << c.keys;
        // Turns and failed moves get an icon too, so the count matches the steps even for "LLU",
        // which never moves.
        EXPECT_EQ(g.Find("Game/UI/Strip")->childCount(), c.steps.size()) << "one icon a step: " << c.keys;
    }
}

TEST(GridRobot, ProgrammingLeavesTheModelWhereItStands) {
    RobotGame g;
    Vec3 start = g.robot->transform().position();
    EXPECT_TRUE(SamePosition(start, g.CellPosition(0, 1)));
    // Records RL, M00 and N: the program now stands at (0, 0) facing 0, while the model must still
    // be at (0, 1) facing 90.
    g.Press("LUU");
    g.Settle();
    EXPECT_TRUE(SamePosition(g.robot->transform().position(), start));
    EXPECT_NEAR(g.robot->transform().localEulerAngles().y, 90, 1e-3);
}

TEST(GridRobot, BackUndoesTheLastStep) {
    RobotGame g;
    // The turn takes the facing to 0, and Back must both remove the step and restore 90.
    g.Press("LB");
    EXPECT_FLOAT_EQ(g.robot->currentFacing, 90) << "a turn is turned back";
    EXPECT_TRUE(g.robot->steps.empty());

    g.Press("URUB");  // M11 RR M12, then undo M12: the nearest earlier move is M11
    EXPECT_EQ(g.robot->steps, (std::vector<std::string>{"M11", "RR"}));
    EXPECT_EQ(g.robot->currentRow, 1);
    EXPECT_EQ(g.robot->currentCol, 1);
    EXPECT_FLOAT_EQ(g.robot->currentFacing, 180) << "undoing a move keeps the facing";
    EXPECT_EQ(g.Find("Game/UI/Strip")->childCount(), 2u);

    g.Press("S");
    EXPECT_TRUE(g.robot->isConfirm);
    // This first Back only reopens the program. Both steps survive, and a further Back would be
    // needed to remove one.
    g.Press("B");
    EXPECT_FALSE(g.robot->isConfirm) << "back after the star reopens the program";
    EXPECT_EQ(g.robot->steps.size(), 2u);
}

TEST(GridRobot, BackOnAMoveAfterATurnReturnsToTheStartCell) {
    RobotGame g;
    // The turns cancel out, so the move is M11. Once it is undone only turns remain, with no
    // earlier move to take a cell from, and the position falls back to the start (0, 1).
    g.Press("LRUB");
    EXPECT_EQ(g.robot->steps, (std::vector<std::string>{"RL", "RR"}));
    EXPECT_EQ(g.robot->currentRow, 0);
    EXPECT_EQ(g.robot->currentCol, 1);
}

TEST(GridRobot, TheRunJudgesOnlyTheFinalCell) {
    struct Case {
        int endRow, endCol;
        std::string program;
        const char* panel;
    };
    // The last case crosses its goal (1, 1) twice: UU reaches (2, 1), D returns to (1, 1), LL
    // faces 270, then U gives (0, 1) and the last U finds no cell. It ends on (0, 1) and fails.
    const Case cases[] = {
        {2, 1, "UU", "Game/UI/Clear"},
        {1, 1, "UU", "Game/UI/Failed"},  // passes over the goal
        {1, 0, "URLU", "Game/UI/Failed"},
        {1, 2, "URRUL", "Game/UI/Failed"},  // the turns run too: M11, then facing 270 and row 0
        {1, 1, "UUDLLUU", "Game/UI/Failed"},
    };
    for (const Case& c : cases) {
        RobotGame g({3, 3, 3}, c.endRow, c.endCol);
        // The star must come before Go, which ignores an open program.
        g.Press(c.program + "SG");
        EXPECT_TRUE(g.Shown("Game/UI/Blocker")) << c.program;
        EXPECT_TRUE(g.engine.RunUntil([&] { return !g.robot->isRunningCommand; }, 30, 0.02f)) << c.program;
        EXPECT_TRUE(g.Shown(c.panel)) << c.program;
        EXPECT_FALSE(g.Shown("Game/UI/Blocker"));
        EXPECT_TRUE(g.robot->isConfirm) << "the program stays closed";
        // The model must have walked to the same cell that the robot's row and column name.
        EXPECT_TRUE(SamePosition(g.robot->transform().position(),
                                 g.CellPosition(g.robot->currentRow, g.robot->currentCol)));
    }
}

TEST(GridRobot, MissingCellsRunWithoutMovingOrWaiting) {
    RobotGame g;
    g.Press("DS");  // "N"
    g.Press("G");
    // The start walk is 0.5 s, then the one step adds no wait.
    EXPECT_TRUE(g.engine.RunUntil([&] { return !g.robot->isRunningCommand; }, 0.6, 0.02f));
    // The robot never left (0, 1), and the default goal is (2, 1).
    EXPECT_TRUE(g.Shown("Game/UI/Failed"));
}

TEST(GridRobot, NothingChangesAProgramWhileItRuns) {
    RobotGame g;
    g.Press("G");
    EXPECT_FALSE(g.robot->isRunningCommand) << "Go needs a closed program";
    g.Press("US");
    g.Press("G");
    ASSERT_TRUE(g.robot->isRunningCommand);
    // Keys are queued during the run, and buttonUp is then called directly, which bypasses the
    // button itself. Had Left been taken, the facing would be 0; had the forward step been taken,
    // a second move would be listed.
    g.engine.input().QueueKeyDown(Key::Return);
    g.engine.input().QueueKeyDown(Key::Left);
    g.engine.Frame(0.02f);
    g.robot->buttonUp();
    EXPECT_FLOAT_EQ(g.robot->currentFacing, 90);
    EXPECT_EQ(g.robot->steps, (std::vector<std::string>{"M11"}));
    EXPECT_TRUE(g.engine.RunUntil([&] { return !g.robot->isRunningCommand; }, 10, 0.02f));
    EXPECT_TRUE(g.Shown("Game/UI/Failed"));
    // The run ends on (1, 1), one short of the goal, so the extra forward call left no trace in
    // the position either.
    EXPECT_EQ(g.robot->currentRow, 1);
}

TEST(GridRobot, ButtonsFollowTheProgram) {
    RobotGame g;
    auto interactable = [&](const char* name) {
        return g.Find(std::string("Game/UI/") + name)->GetComponent<engine::Button>()->interactable;
    };
    // With nothing recorded there is nothing to close, run or undo. The first step enables Star
    // and Back, and closing the program trades Star for Go.
    EXPECT_FALSE(interactable("Star"));
    EXPECT_FALSE(interactable("Go"));
    EXPECT_FALSE(interactable("Back"));
    g.Press("U");
    EXPECT_TRUE(interactable("Star"));
    EXPECT_TRUE(interactable("Back"));
    g.Press("S");
    EXPECT_TRUE(interactable("Go"));
    EXPECT_FALSE(interactable("Star"));
}

TEST(GridRobot, AnUntrackedCardIgnoresTheArrowsOnly) {
    RobotGame g;
    g.grid->Track(false);
    // Not even an "N" may be recorded here, and the two turns must leave the facing alone.
    g.Press("ULRD");
    EXPECT_TRUE(g.robot->steps.empty());
    EXPECT_FLOAT_EQ(g.robot->currentFacing, 90);
    g.grid->Track(true);
    g.Press("U");
    g.grid->Track(false);
    g.Press("S");
    EXPECT_TRUE(g.robot->isConfirm) << "the star acts without the card";
}

TEST(GridRobot, TheClosedProgramDrivesTheModel) {
    RobotGame g;
    g.Press("US");
    g.Press("U");  // one step forward from where the program ended: row 2
    g.Settle();
    EXPECT_TRUE(SamePosition(g.robot->transform().position(), g.CellPosition(2, 1)));
    EXPECT_EQ(g.robot->steps.size(), 1u) << "nothing recorded";
    // The model stands on row 2, the last one, so this step aims at row 3 and is only logged.
    g.Press("U");
    EXPECT_TRUE(Log::Contains("is NULL", 0));
    g.Press("R");
    EXPECT_NEAR(g.robot->transform().localEulerAngles().y, 180, 1e-3) << "the model turns at once";
}

TEST(GridRobot, RestartClearsEverythingResetKeepsTheIcons) {
    RobotGame g;
    g.Press("UUS");
    g.robot->buttonReset();
    EXPECT_TRUE(g.robot->steps.empty());
    EXPECT_FALSE(g.robot->isConfirm);
    // Two moves and the star: closing the program adds an icon of its own, and the reset leaves
    // all three in place.
    EXPECT_EQ(g.Find("Game/UI/Strip")->childCount(), 3u);
    g.robot->Restart();
    // The icons are counted one frame after Restart, not straight after the call.
    g.engine.Frame(0.02f);
    EXPECT_EQ(g.Find("Game/UI/Strip")->childCount(), 0u);
    g.Settle();
    EXPECT_EQ(g.robot->currentRow, 0);
    EXPECT_EQ(g.robot->currentCol, 1);
}

TEST(GridRobot, GridsWithoutRowsOrOverTenAreRefused) {
    // One row of eleven is enough to refuse the whole grid, the valid row of three included.
    RobotGame big({11, 3});
    EXPECT_TRUE(big.grid->allGrid.empty());
    EXPECT_EQ(big.grid->getGrid(0, 1), nullptr);
    // Parentheses make eleven rows of two cells, so here the number of rows breaks the limit, not
    // their length.
    RobotGame tall(std::vector<int>(11, 2));
    EXPECT_TRUE(tall.grid->allGrid.empty());
    // The empty vector is passed explicitly, since leaving the argument out would build the
    // default 3 by 3 floor.
    RobotGame empty(std::vector<int>{});
    EXPECT_TRUE(Log::Contains("the grid has no rows", 0));
    empty.Press("U");  // the robot lives on with no floor
    EXPECT_EQ(empty.robot->steps, (std::vector<std::string>{"N"}));
}

}  // namespace
