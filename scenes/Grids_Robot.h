#pragma once
// The robot of the grid game. While programming, the arrows record steps ("M" row column, "N" for a
// move off the grid, "RL", "RR") and the counters follow the program, not the model; the star button
// closes the program, Go walks it from the start cell (row 0, column 1, facing 90°) and shows the
// success or the failure panel by the final cell. Once closed, the arrows drive the model directly.
// Nothing of a running program can be changed: Go and the arrows wait until it has ended.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

namespace engine {
class AudioSource;
class Button;
}  // namespace engine

class Grids_Robot : public engine::Component {
  public:
    void buttonUp();
    void buttonDown();
    void buttonLeft();
    void buttonRight();
    void buttonStar();
    void buttonGo();
    void buttonBack();
    void buttonReset();
    void Restart();

    void GetCurrentGridBlock();
    void resetPosition();
    void rotationUpdate(float adjust);
    void commandWithoutMove(const std::string& step);
    void commandMove(const std::string& step);
    void commandRot(const std::string& step);

    void Start() override;
    void Update() override;
    static void Describe(engine::Schema<Grids_Robot>& s);

    int EndRow = 0;
    int EndCol = 0;
    int currentRow = 0;
    int currentCol = 0;
    float currentFacing = 90;
    int movementR = 1;
    int movementC = 0;
    bool isMoving = false;
    bool isConfirm = false;
    bool isTesting = true;
    bool isRunningCommand = false;
    std::vector<std::string> steps;
    engine::Ref<engine::Button> GoBtn, StarBtn, BackBtn;
    engine::Ref<engine::SceneObject> stepParent;
    engine::Ref<engine::SceneObject> Blocker;
    engine::Ref<engine::SceneObject> ClearStage, Failed;
    engine::Ref<engine::AudioSource> audioSource;
    std::vector<std::shared_ptr<engine::AudioClip>> audioClips;
    engine::Ref<engine::SceneObject> currentFloor;

  private:
    engine::Routine Moving(int row, int col);
    engine::Routine Moving(engine::Ref<engine::SceneObject> target);
    engine::Routine runCommand();
    void StartWalk(engine::Routine walk);
    void StopWalk();
    // Arrows act only with the card in view, no walk under way and no program running.
    bool ArrowsBlocked() const;
    // The target of one step forward (+1) or back (-1) from the counters.
    void Step(int direction);
    void AddIcon();
    void PlayClip(std::size_t index);
    void Show(engine::Ref<engine::SceneObject>& o, bool shown);

    engine::RoutineId walk_ = 0;
    engine::RoutineId run_ = 0;
};
