/*
 * Arrow presses become step strings, and runCommand replays them later with waits between them.
 * Recording and replay share one set of counters for row, column and facing, which is why a replay
 * begins with resetPosition. Walks run as routines: walk_ holds the latest walk, run_ the replay,
 * and isMoving is the signal by which the replay knows that a walk has ended. isConfirm separates
 * the phases, so most handlers test it before they decide what a press means.
 */
#include "scenes/Grids_Robot.h"

#include <fmt/format.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneFile.h"
#include "engine/ui/Button.h"
#include "engine/ui/Selection.h"
#include "scenes/GridsManager.h"

using engine::Key;

namespace {
constexpr float kWalkSpeed = 0.2f;  // units per second
// Used both by resetPosition and by buttonBack when no earlier move is left, so the two agree on
// where a program begins.
constexpr int kStartRow = 0, kStartCol = 1;

bool IsMove(const std::string& step) {
    // The size test keeps the index reads in range, and the casts are needed because isdigit is
    // undefined for negative char values. "M12" passes; "N", "RL" and "RR" do not.
    return step.size() >= 3 && step[0] == 'M' && std::isdigit((unsigned char)step[1]) &&
           std::isdigit((unsigned char)step[2]);
}
}  // namespace

void Grids_Robot::Describe(engine::Schema<Grids_Robot>& s) {
    s.field("EndRow", &Grids_Robot::EndRow)
        .field("EndCol", &Grids_Robot::EndCol)
        .field("isTesting", &Grids_Robot::isTesting)
        .field("GoBtn", &Grids_Robot::GoBtn)
        .field("StarBtn", &Grids_Robot::StarBtn)
        .field("BackBtn", &Grids_Robot::BackBtn)
        .field("stepParent", &Grids_Robot::stepParent)
        .field("Blocker", &Grids_Robot::Blocker)
        .field("ClearStage", &Grids_Robot::ClearStage)
        .field("Failed", &Grids_Robot::Failed)
        .field("audioSource", &Grids_Robot::audioSource)
        .field("audioClips", &Grids_Robot::audioClips)
        .field("steps", &Grids_Robot::steps)
        .field("currentRow", &Grids_Robot::currentRow)
        .field("currentCol", &Grids_Robot::currentCol)
        .field("currentFacing", &Grids_Robot::currentFacing)
        .field("isConfirm", &Grids_Robot::isConfirm)
        .field("isMoving", &Grids_Robot::isMoving)
        .field("isRunningCommand", &Grids_Robot::isRunningCommand);
    s.op("buttonUp", &Grids_Robot::buttonUp)
        .op("buttonDown", &Grids_Robot::buttonDown)
        .op("buttonLeft", &Grids_Robot::buttonLeft)
        .op("buttonRight", &Grids_Robot::buttonRight)
        .op("buttonStar", &Grids_Robot::buttonStar)
        .op("buttonGo", &Grids_Robot::buttonGo)
        .op("buttonBack", &Grids_Robot::buttonBack)
        .op("buttonReset", &Grids_Robot::buttonReset)
        .op("Restart", &Grids_Robot::Restart);
}

void Grids_Robot::Start() {
    // Marks the cell of the initial counters first, so that the walk started by resetPosition has
    // a floor to set back to UnSelected.
    GetCurrentGridBlock();
    resetPosition();
}

void Grids_Robot::Update() {
    auto& input = engine().input();
    if (input.GetKeyDown(Key::Up)) buttonUp();
    if (input.GetKeyDown(Key::Down)) buttonDown();
    if (input.GetKeyDown(Key::Left)) buttonLeft();
    if (input.GetKeyDown(Key::Right)) buttonRight();
    if (input.GetKeyDown(Key::Return)) buttonGo();
    if (input.GetKeyDown(Key::S)) buttonStar();
    if (input.GetKeyDown(Key::R)) buttonReset();

    // The states are worked out anew each frame from isConfirm and steps, so the handlers need not
    // touch the buttons.
    if (auto* go = GoBtn.get()) go->SetInteractable(isConfirm);
    if (auto* star = StarBtn.get()) star->SetInteractable(!isConfirm && !steps.empty());
    if (auto* back = BackBtn.get()) back->SetInteractable(!steps.empty());
}

bool Grids_Robot::ArrowsBlocked() const {
    if (isMoving || isRunningCommand) return true;
    GridsManager* grid = GridsManager::instance.get();
    return !grid || !grid->isTrack;
}

// Adds a turn to the facing, wraps it into 0 up to 360 and derives the forward step from its
// quadrant. From facing 0, a turn of -90 gives 270, so forward is one row less.
void Grids_Robot::rotationUpdate(float adjust) {
    currentFacing += adjust;
    while (currentFacing >= 360) currentFacing -= 360;
    while (currentFacing < 0) currentFacing += 360;
    // Ranges are used, not exact angles, because resetPosition reads the facing back from the
    // transform, where rounding can shift it slightly. An exact diagonal such as 45 matches no
    // branch and keeps the previous direction.
    float f = currentFacing;
    if (f > 315 || f < 45) {
        movementR = 0;
        movementC = -1;
    } else if (f > 45 && f < 135) {
        movementR = 1;
        movementC = 0;
    } else if (f > 135 && f < 225) {
        movementR = 0;
        movementC = 1;
    } else if (f > 225 && f < 315) {
        movementR = -1;
        movementC = 0;
    }
    // While a program is being recorded only the counters turn; the model keeps its pose until the
    // program is closed.
    if (isConfirm && (isTesting || isRunningCommand)) {
        engine::Vec3 e = transform().localEulerAngles();
        transform().SetLocalEulerAngles({e.x, currentFacing, e.z});
    }
}

void Grids_Robot::GetCurrentGridBlock() {
    GridsManager* grid = GridsManager::instance.get();
    engine::SceneObject* cell = grid ? grid->getGrid(currentRow, currentCol) : nullptr;
    // The reference is emptied too when there is no such cell, so the next walk does not repaint a
    // floor the robot has left.
    currentFloor.Reset(cell);
    if (cell) SetFloorMaterial(cell, grid->Selected);
}

void Grids_Robot::StartWalk(engine::Routine walk) {
    StopWalk();
    walk_ = StartRoutine(std::move(walk));
}

void Grids_Robot::StopWalk() {
    if (walk_) StopRoutine(walk_);
    walk_ = 0;
    // A stopped walk does not reach its own last lines, so the flag has to be cleared here. Left
    // set, it would block the arrows.
    isMoving = false;
}

// Walks the model to a cell of the grid, then sets the counters and marks the floor there. The old
// floor is unmarked before the first wait, and isMoving rises only after it.
engine::Routine Grids_Robot::Moving(int row, int col) {
    GridsManager* grid = GridsManager::instance.get();
    if (grid) SetFloorMaterial(currentFloor.get(), grid->UnSelected);
    engine::Log::Info(fmt::format("{}   {}", row, col));
    co_await engine::NextFrame{};
    isMoving = true;
    // Fetched again, because the grid may have been destroyed during the wait; the cell is held as
    // a Ref for the same reason.
    grid = GridsManager::instance.get();
    engine::Ref<engine::SceneObject> cell(grid ? grid->getGrid(row, col) : nullptr);
    if (!cell) {
        engine::Log::Warningf("<color=yellow>Grids_Robot: no cell at {} {}</color>", row, col);
        isMoving = false;
        co_return;
    }
    co_await engine::NextFrame{};
    for (;;) {
        engine::SceneObject* target = cell.get();
        if (!target) break;  // the floor went away with its card
        // The goal is read again each frame, since the cell can move with its card during the
        // walk.
        engine::Vec3 goal = target->transform().position();
        engine::Vec3 here = transform().position();
        if (engine::SamePosition(here, goal)) break;
        transform().SetPosition(engine::MoveTowards(here, goal, kWalkSpeed * engine().time().deltaTime));
        co_await engine::NextFrame{};
    }
    // After a recorded move the counters hold these values already. After resetPosition, which
    // zeroes them, this is what makes them row 0, column 1.
    currentRow = row;
    currentCol = col;
    isMoving = false;
    GetCurrentGridBlock();
}

// The walk used by Step once the program is closed: Step has set the counters already, so this one
// leaves them and the floor marks alone.
engine::Routine Grids_Robot::Moving(engine::Ref<engine::SceneObject> target) {
    isMoving = true;
    co_await engine::NextFrame{};
    for (;;) {
        engine::SceneObject* t = target.get();
        if (!t) break;
        engine::Vec3 goal = t->transform().position();
        engine::Vec3 here = transform().position();
        if (engine::SamePosition(here, goal)) break;
        transform().SetPosition(engine::MoveTowards(here, goal, kWalkSpeed * engine().time().deltaTime));
        co_await engine::NextFrame{};
    }
    isMoving = false;
}

void Grids_Robot::resetPosition() {
    StopWalk();
    currentRow = 0;
    currentCol = 0;
    engine::Vec3 e = transform().localEulerAngles();
    transform().SetLocalEulerAngles({e.x, 90, e.z});
    // Read back after the assignment, so that the facing matches the angle the transform reports.
    currentFacing = transform().localEulerAngles().y;
    StartWalk(Moving(kStartRow, kStartCol));
    // A turn of 0 changes no angle but recomputes the forward step: at facing 90 it is one row
    // more, same column.
    rotationUpdate(0);
}

void Grids_Robot::commandWithoutMove(const std::string& step) {
    engine::Log::Info("Move Command : " + step);
    if (!IsMove(step)) return;
    // One character per axis: "M12" sets row 1, column 2, which is why a grid may not have more
    // than ten rows or columns.
    currentRow = step[1] - '0';
    currentCol = step[2] - '0';
}

void Grids_Robot::commandMove(const std::string& step) {
    commandWithoutMove(step);
    if (IsMove(step)) StartWalk(Moving(currentRow, currentCol));
}

void Grids_Robot::commandRot(const std::string& step) {
    // Whatever is not "RR" turns left, so callers must pass turns only, as runCommand does.
    rotationUpdate(step == "RR" ? 90.0f : -90.0f);
}

void Grids_Robot::Step(int direction) {
    GridsManager* grid = GridsManager::instance.get();
    // From row 0, column 1 at facing 90, forward gives row 1, column 1 and is recorded as "M11".
    // Back gives row -1, for which getGrid returns null, and is recorded as "N".
    int r = currentRow + direction * movementR;
    int c = currentCol + direction * movementC;
    engine::SceneObject* cell = grid ? grid->getGrid(r, c) : nullptr;
    if (isConfirm) {
        if (!cell) {
            engine::Log::Info("is NULL");
            return;
        }
        currentRow = r;
        currentCol = c;
        // Outside testing the counters move on but the model stays where it is.
        if (isTesting) StartWalk(Moving(engine::Ref<engine::SceneObject>(cell)));
        return;
    }
    if (cell) {
        std::string step = fmt::format("M{}{}", r, c);
        currentRow = r;
        currentCol = c;
        steps.push_back(step);
        commandWithoutMove(step);
    } else {
        // Even a move off the grid is recorded, so that buttonBack has a step to take back for
        // this press.
        steps.push_back("N");
    }
    AddIcon();
}

void Grids_Robot::buttonUp() {
    if (ArrowsBlocked()) return;
    Step(+1);
}

void Grids_Robot::buttonDown() {
    if (ArrowsBlocked()) return;
    Step(-1);
}

void Grids_Robot::buttonLeft() {
    if (ArrowsBlocked()) return;
    // In a closed program nothing is recorded; the press only turns the robot.
    if (!isConfirm) steps.push_back("RL");
    rotationUpdate(-90);
    if (!isConfirm) AddIcon();
}

void Grids_Robot::buttonRight() {
    if (ArrowsBlocked()) return;
    if (!isConfirm) steps.push_back("RR");
    rotationUpdate(+90);
    if (!isConfirm) AddIcon();
}

void Grids_Robot::buttonStar() {
    isConfirm = true;
    AddIcon();
}

void Grids_Robot::AddIcon() {
    // The icon is copied from the selected control's first child named "Child", so it depends on
    // which control is selected and not on the step's text.
    engine::SceneObject* control = engine::UISelection::Current();
    engine::SceneObject* strip = stepParent.get();
    if (!control || !strip) return;
    for (auto& child : control->children()) {
        if (child->name() != "Child") continue;
        if (engine::SceneObject* icon = engine::CloneObject(*child, strip)) icon->SetActive(true);
        return;
    }
}

void Grids_Robot::buttonBack() {
    if (isConfirm) {
        // The first press only reopens the program: the steps stay, and just the last icon goes.
        isConfirm = false;
    } else {
        if (steps.empty()) return;
        const std::string last = steps.back();
        if (last == "RL") {
            // A turn is undone by the opposite turn, which also restores the forward step.
            rotationUpdate(+90);
        } else if (last == "RR") {
            rotationUpdate(-90);
        } else if (IsMove(last)) {
            if (steps.size() == 1) {
                resetPosition();
            } else {
                currentRow = kStartRow;
                currentCol = kStartCol;
                // Starts at the step before the last and looks for the nearest earlier move. With
                // "M11", "RR", "M12", taking back "M12" skips the turn and returns the counters to
                // row 1, column 1; if no move is found, the start cell set above stands.
                for (std::size_t i = steps.size() - 1; i-- > 0;)
                    if (IsMove(steps[i])) {
                        currentRow = steps[i][1] - '0';
                        currentCol = steps[i][2] - '0';
                        break;
                    }
            }
        }
        steps.pop_back();
    }
    if (engine::SceneObject* strip = stepParent.get(); strip && strip->childCount() > 0) {
        // Icons already on their way out do not count as the last one.
        for (std::size_t i = strip->childCount(); i-- > 0;) {
            engine::SceneObject* icon = strip->GetChild(i);
            if (icon->destroyPending()) continue;
            engine().Destroy(icon);
            break;
        }
    }
}

void Grids_Robot::buttonGo() {
    if (!isConfirm || isRunningCommand) return;
    if (run_) StopRoutine(run_);
    run_ = StartRoutine(runCommand());
}

void Grids_Robot::PlayClip(std::size_t index) {
    auto* source = audioSource.get();
    if (!source) source = object().GetComponent<engine::AudioSource>();
    // A missing source, an index past the list or an empty entry just means silence. runCommand
    // uses clip 0 for each step, 1 for success and 2 for failure.
    if (!source || index >= audioClips.size() || !audioClips[index]) return;
    source->PlayOneShot(audioClips[index]);
}

void Grids_Robot::Show(engine::Ref<engine::SceneObject>& o, bool shown) {
    if (auto* p = o.get()) p->SetActive(shown);
}

// Replays the recorded steps from the start cell, one at a time. The blocker and isRunningCommand
// stay on from the first line to the verdict, and Restart has to undo both if it cuts the run
// short.
engine::Routine Grids_Robot::runCommand() {
    Show(Blocker, true);
    isRunningCommand = true;
    resetPosition();
    // The pause gives the walk time to raise isMoving, which happens a frame after it begins;
    // tested at once, the flag could still be false and the run would go on too early. The pause
    // after each move below serves the same end.
    co_await engine::Seconds{0.5f};
    engine::Until arrived{[this] { return !isMoving; }};
    co_await arrived;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const std::string step = steps[i];
        PlayClip(0);
        if (IsMove(step)) {
            commandMove(step);
            co_await engine::Seconds{0.5f};
            engine::Until walked{[this] { return !isMoving; }};
            co_await walked;
        } else if (step == "RL" || step == "RR") {
            commandRot(step);
            co_await engine::Seconds{0.5f};
        }
    }
    // The verdict goes by the counters after the last step; the facing does not count.
    bool solved = currentRow == EndRow && currentCol == EndCol;
    PlayClip(solved ? 1 : 2);
    Show(solved ? ClearStage : Failed, true);
    Show(Blocker, false);
    isRunningCommand = false;
    // Cleared so that the next buttonGo does not stop a routine that has already ended.
    run_ = 0;
}

void Grids_Robot::buttonReset() {
    // A running program cannot be reset from here; Restart is the call that breaks one off.
    if (isRunningCommand) return;
    isConfirm = false;
    steps.clear();
    resetPosition();
}

void Grids_Robot::Restart() {
    // The run is stopped first, so that it cannot start another walk or show a panel during the
    // cleanup. Its closing lines will not run, hence the flag and the blocker are put back by
    // hand.
    if (run_) StopRoutine(run_);
    run_ = 0;
    isRunningCommand = false;
    Show(Blocker, false);
    Show(Failed, false);
    Show(ClearStage, false);
    steps.clear();
    isMoving = false;
    isConfirm = false;
    if (engine::SceneObject* strip = stepParent.get())
        for (auto& icon : strip->children()) engine().Destroy(icon.get());
    resetPosition();
}
