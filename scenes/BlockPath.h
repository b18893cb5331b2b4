#pragma once
// The block path game on a card: a character on floor blocks, moved by four buttons (turn left, turn
// right, a step forward, a step back) that are recorded; Go replays the record from the start block and
// logs "Correct" when it ends on the goal block, or "Wrong" (back to the start, record cleared).
//
// Game_Controller holds the blocks and the start and goal names; Player_Controller moves the character
// and keeps the record (PrevPosition/PrevRotation hold the start pose and the pose after each action);
// two Player_Trigger sensors on the character name the block in front and the block behind. Poses are
// kept in the frame of the character's parent, the card's content, which the tracker moves. Sensors
// report after a physics step, so reading the blocks (ChangeBlock) waits for one; the blocker covers the
// buttons while the character walks or the blocks are read, and stays up through a replay.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/reflect/Schema.h"

namespace engine {
class Button;
}

class Player_Controller;

class Game_Controller : public engine::Component {
  public:
    void BackToFirstPosition();
    void ConfirmCommand();
    void CheckAnswwer();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    static void Describe(engine::Schema<Game_Controller>& s);

    static inline engine::Ref<Game_Controller> instance;

    std::string StartingPoint;
    std::string EndPoint;
    engine::Ref<engine::SceneObject> CurrentPoint;
    engine::Ref<engine::SceneObject> Player;
    std::vector<engine::Ref<engine::SceneObject>> Quad;
    bool CheckingAnswer = false;
    bool ConfirmCom = false;
    engine::Ref<engine::Button> GoBtn;

  private:
    void SetGo(bool interactable);
    Player_Controller* PlayerController() const;
};

class Player_Trigger : public engine::Component {
  public:
    void FixedUpdate() override { ++physicsSteps; }
    void OnTriggerEnter(engine::Collider& other) override { OnTriggerStay(other); }
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    static void Describe(engine::Schema<Player_Trigger>& s);

    engine::Ref<engine::SceneObject> Trigger;
    // Physics steps this sensor has seen: a read after a move waits for the next one.
    int physicsSteps = 0;
};

class Player_Controller : public engine::Component {
  public:
    void Left();
    void Right();
    void Up();
    void Down();
    void Revert();
    // Started by Game_Controller::CheckAnswwer.
    void StartReplay();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    static void Describe(engine::Schema<Player_Controller>& s);

    std::vector<std::string> Step;
    std::vector<engine::Vec3> PrevPosition;
    std::vector<engine::Quat> PrevRotation;
    engine::Ref<engine::SceneObject> frontQuad, backQuad;
    engine::Ref<engine::SceneObject> Blocker;
    engine::Ref<Player_Trigger> frontCollider, backCollider;
    bool isWalking = false;

    // A replay is under way (between Go and its verdict).
    bool replaying() const { return replaying_; }
    // The blocks are being read after a move.
    bool readingBlocks() const { return readingBlocks_; }

  private:
    engine::Routine StartUp();
    engine::Routine ChangeBlock();
    engine::Routine Moving(engine::Vec3 target);
    engine::Routine CheckAnswer();
    void StartChangeBlock();
    // The actions themselves: the buttons and the replay share them; `record` is false in a replay.
    void Turn(float degrees, const char* name);
    void Walk(engine::Ref<engine::SceneObject> block, const char* name);
    // A child's press waits while the character walks, the blocks are being read or a replay runs.
    bool Busy(const char* action) const;
    void RecordPose();
    // The block under the character becomes the current one.
    void StandOnNearestBlock();
    void ShowBlocker(bool shown);
    bool Checking() const;

    engine::RoutineId changeBlock_ = 0;
    bool started_ = false;
    bool readingBlocks_ = false;
    bool replaying_ = false;
};
