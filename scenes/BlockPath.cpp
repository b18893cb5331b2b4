/*
 * Routes button presses and the replay through the same Turn and Walk calls, with coroutines
 * carrying whatever takes more than one frame. A walk goes from Walk to Moving to ChangeBlock,
 * which refreshes frontQuad and backQuad for the next step; a turn goes straight to ChangeBlock.
 * The flags isWalking, readingBlocks_ and replaying_ hold back new presses, while CheckingAnswer
 * on the shared Game_Controller decides whether an action is recorded. Update puts the character
 * over CurrentPoint whenever no walk runs, so code that moves the character must set CurrentPoint
 * too. At rest the pose lists hold one entry more than Step.
 */
#include "scenes/BlockPath.h"

#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"

namespace {
constexpr float kWalkSpeed = 0.2f;          // units per second
constexpr float kReplayStart = 0.2f;        // seconds before the replay's first action
constexpr float kReplayPause = 0.8f;        // seconds after each replayed action
constexpr double kSensorPatience = 2.0;     // seconds the start waits for a sensor to name a block
constexpr double kPoseMismatchLimit = 1.0;  // seconds a replayed pose may differ before going on

// A quaternion and its negation describe the same rotation, hence the absolute value. For unit
// quaternions the dot product is the cosine of half the angle between them, so this limit accepts
// a difference of roughly 0.16 degrees.
bool SameRotation(const engine::Quat& a, const engine::Quat& b) {
    return std::abs(glm::dot(a, b)) > 1.0f - 1e-6f;
}

// The game lives in the frame of the character's parent (the card's content), which the tracker moves
// and turns: heights, facings and the recorded poses are all taken in that frame.
engine::Vec3 InParentFrame(const engine::SceneObject& o, const engine::Vec3& world) {
    const engine::SceneObject* frame = o.parent();
    if (!frame) return world;
    const engine::Transform& t = frame->transform();
    // Undoes the parent's transform in reverse order: translation, then rotation, then scale. With
    // an unrotated parent at x = 10 and scale 2, world x = 14 becomes (14 - 10) / 2 = 2.
    engine::Vec3 local = engine::Rotate(glm::inverse(t.rotation()), world - t.position());
    engine::Vec3 scale = t.lossyScale();
    // An axis scaled to zero yields 0 instead of a division by zero, which would spread infinities
    // or NaN into the character's position.
    return {scale.x != 0 ? local.x / scale.x : 0, scale.y != 0 ? local.y / scale.y : 0,
            scale.z != 0 ? local.z / scale.z : 0};
}

// Where the character stands over `block`: the block's place, the character's own height.
engine::Vec3 OverBlock(const engine::SceneObject& character, const engine::SceneObject& block) {
    // A block at (2, 0, 3) in the parent's frame and a character at height 0.5 give (2, 0.5, 3),
    // so walking never changes the height.
    engine::Vec3 b = InParentFrame(character, block.transform().position());
    return {b.x, character.transform().localPosition.y, b.z};
}
}  // namespace

// ---- Game_Controller ---------------------------------------------------------------------------------

void Game_Controller::Describe(engine::Schema<Game_Controller>& s) {
    s.field("StartingPoint", &Game_Controller::StartingPoint)
        .field("EndPoint", &Game_Controller::EndPoint)
        .field("CurrentPoint", &Game_Controller::CurrentPoint)
        .field("Player", &Game_Controller::Player)
        .field("Quad", &Game_Controller::Quad)
        .field("CheckingAnswer", &Game_Controller::CheckingAnswer)
        .field("ConfirmCom", &Game_Controller::ConfirmCom)
        .field("GoBtn", &Game_Controller::GoBtn);
    s.op("BackToFirstPosition", &Game_Controller::BackToFirstPosition)
        .op("ConfirmCommand", &Game_Controller::ConfirmCommand)
        .op("CheckAnswwer", &Game_Controller::CheckAnswwer);
}

void Game_Controller::Awake() {
    // The first controller to wake keeps the shared slot; a later one leaves it alone, and
    // OnDestroy clears it only for the controller that holds it.
    if (!instance) instance.Reset(this);
}

void Game_Controller::OnDestroy() {
    if (instance.get() == this) instance.Reset();
}

void Game_Controller::Start() {
    SetGo(false);
    BackToFirstPosition();
}

void Game_Controller::SetGo(bool interactable) {
    if (auto* go = GoBtn.get()) go->SetInteractable(interactable);
}

Player_Controller* Game_Controller::PlayerController() const {
    engine::SceneObject* p = Player.get();
    return p ? p->GetComponent<Player_Controller>() : nullptr;
}

// The flags and the Go button are reset before the search, so they are cleared even when no block
// carries the start name. In that case CurrentPoint and the character stay as they were.
void Game_Controller::BackToFirstPosition() {
    CheckingAnswer = false;
    ConfirmCom = false;
    SetGo(false);
    engine::SceneObject* start = nullptr;
    for (auto& q : Quad)
        if (q && q->name() == StartingPoint) {
            start = q.get();
            break;
        }
    if (!start) {
        engine::Log::Warningf("<color=yellow>Game_Controller: no block named '{}'</color>", StartingPoint);
        return;
    }
    // CurrentPoint has to move together with the character, or the next Player_Controller::Update
    // would pull it back over the old block.
    CurrentPoint.Reset(start);
    if (engine::SceneObject* p = Player.get()) {
        p->transform().localPosition = OverBlock(*p, *start);
        p->transform().localRotation = engine::QuatFromEuler({0, 90, 0});
    }
}

void Game_Controller::ConfirmCommand() {
    // Revert looks at this flag to decide whether an undo must also disable Go again.
    ConfirmCom = true;
    SetGo(true);
}

void Game_Controller::CheckAnswwer() {
    Player_Controller* player = PlayerController();
    if (!player) {
        engine::Log::Warning("<color=yellow>Game_Controller: no character to replay</color>");
        return;
    }
    player->StartReplay();
}

// ---- Player_Trigger ----------------------------------------------------------------------------------

void Player_Trigger::Describe(engine::Schema<Player_Trigger>& s) {
    s.field("Trigger", &Player_Trigger::Trigger);
}

void Player_Trigger::OnTriggerStay(engine::Collider& other) {
    // The latest report wins when the sensor overlaps several blocks. Enter forwards here as well,
    // so a block is known from first contact.
    Trigger.Reset(&other.object());
}

void Player_Trigger::OnTriggerExit(engine::Collider& other) {
    // Leaving one block while standing over the next must not forget the next.
    if (Trigger.get() == &other.object()) Trigger.Reset();
}

// ---- Player_Controller -------------------------------------------------------------------------------

void Player_Controller::Describe(engine::Schema<Player_Controller>& s) {
    s.field("Step", &Player_Controller::Step)
        .field("PrevPosition", &Player_Controller::PrevPosition)
        .field("PrevRotation", &Player_Controller::PrevRotation)
        .field("frontQuad", &Player_Controller::frontQuad)
        .field("backQuad", &Player_Controller::backQuad)
        .field("Blocker", &Player_Controller::Blocker)
        .field("frontCollider", &Player_Controller::frontCollider)
        .field("backCollider", &Player_Controller::backCollider)
        .field("isWalking", &Player_Controller::isWalking);
    s.op("Left", &Player_Controller::Left)
        .op("Right", &Player_Controller::Right)
        .op("Up", &Player_Controller::Up)
        .op("Down", &Player_Controller::Down)
        .op("Revert", &Player_Controller::Revert);
}

bool Player_Controller::Checking() const {
    // Without a controller nothing counts as a replay, so actions are recorded.
    Game_Controller* game = Game_Controller::instance.get();
    return game && game->CheckingAnswer;
}

void Player_Controller::ShowBlocker(bool shown) {
    if (auto* b = Blocker.get()) b->SetActive(shown);
}

// Both lists grow together; Revert and OnDisable refuse to use them when their sizes differ.
void Player_Controller::RecordPose() {
    PrevPosition.push_back(transform().localPosition);
    PrevRotation.push_back(transform().localRotation);
}

void Player_Controller::Start() {
    started_ = true;
    StartRoutine(StartUp());
}

void Player_Controller::OnEnable() {
    // Enabling before Start has run is ignored, because Start launches StartUp itself. Later an
    // empty record means StartUp was cut off before it stored the start pose, so it runs again;
    // otherwise only the blocks need rereading.
    if (!started_) return;
    if (PrevPosition.empty())
        StartRoutine(StartUp());
    else
        StartChangeBlock();
}

void Player_Controller::OnDisable() {
    // The card went out of view: the routines end with the object, so what they were doing is finished
    // here (the walk arrives, a replay goes back to where the record ends).
    if (isWalking) {
        Game_Controller* game = Game_Controller::instance.get();
        // Walk set CurrentPoint to the destination at departure, so it tells where the interrupted
        // walk was heading.
        if (game && game->CurrentPoint) transform().localPosition = OverBlock(object(), *game->CurrentPoint);
        // Walk has already added the step's name, so the arrival pose must be added here to keep
        // the pose lists one entry ahead of Step. A replayed walk added no name and gets no pose.
        if (!Checking()) RecordPose();
        isWalking = false;
    }
    if (replaying_) {
        if (!PrevPosition.empty() && PrevRotation.size() == PrevPosition.size()) {
            transform().localPosition = PrevPosition.back();
            transform().localRotation = PrevRotation.back();
            // The replay moved CurrentPoint along, so it has to be matched to the restored pose
            // before Update uses it again.
            StandOnNearestBlock();
        }
        if (Game_Controller* game = Game_Controller::instance.get()) game->CheckingAnswer = false;
        replaying_ = false;
    }
    readingBlocks_ = false;
    // The stored id belongs to a routine that ended with the object; zero keeps StartChangeBlock
    // from trying to stop it.
    changeBlock_ = 0;
    ShowBlocker(false);
}

// Compares distances on the floor plane only, since the character's height differs from the
// blocks'. From (1, 0.9), a block at (1, 1) is 0.1 away and beats one at (0, 0), about 1.35 away.
// On a tie the earlier entry of Quad wins, and with no usable block CurrentPoint is unchanged.
void Player_Controller::StandOnNearestBlock() {
    Game_Controller* game = Game_Controller::instance.get();
    if (!game) return;
    engine::Vec3 here = transform().localPosition;
    engine::SceneObject* nearest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (auto& q : game->Quad) {
        if (!q) continue;
        engine::Vec3 p = InParentFrame(object(), q->transform().position());
        float d = glm::length(engine::Vec2{p.x - here.x, p.z - here.z});
        if (d < best) best = d, nearest = q.get();
    }
    if (nearest) game->CurrentPoint.Reset(nearest);
}

engine::Routine Player_Controller::StartUp() {
    readingBlocks_ = true;
    ShowBlocker(true);
    double waited = 0;
    // One block under either sensor is enough to go on. The sensors report only after physics has
    // run, so they may be empty for the first frames.
    while (!frontQuad && !backQuad) {
        frontQuad = frontCollider ? frontCollider->Trigger : engine::Ref<engine::SceneObject>();
        backQuad = backCollider ? backCollider->Trigger : engine::Ref<engine::SceneObject>();
        if (frontQuad || backQuad) break;
        if (waited >= kSensorPatience) {
            engine::Log::Warning("<color=yellow>Player_Controller: no block under either sensor</color>");
            break;
        }
        waited += engine().time().deltaTime;
        co_await engine::NextFrame{};
    }
    // Entry 0 of the record is the start pose, stored even when the wait ran out. Revert never
    // removes it, and OnEnable takes its presence as proof that this routine finished.
    RecordPose();
    ShowBlocker(false);
    readingBlocks_ = false;
}

void Player_Controller::Update() {
    // Moving owns the position during a walk. CurrentPoint already names the destination then, so
    // placing the character here would make it jump there at once.
    if (isWalking) return;
    Game_Controller* game = Game_Controller::instance.get();
    engine::SceneObject* point = game ? game->CurrentPoint.get() : nullptr;
    if (!point) return;
    // Only the place: a turn's facing stays, and the recorded history goes on matching the pose.
    transform().localPosition = OverBlock(object(), *point);
}

void Player_Controller::StartChangeBlock() {
    // A newer pose makes an unfinished read pointless; stopping it leaves one read to set the
    // blocks and clear readingBlocks_.
    if (changeBlock_) StopRoutine(changeBlock_);
    changeBlock_ = StartRoutine(ChangeBlock());
}

engine::Routine Player_Controller::ChangeBlock() {
    readingBlocks_ = true;
    ShowBlocker(true);
    // The sensors have seen the new pose once a physics step has run after it.
    Player_Trigger* sensor = frontCollider ? frontCollider.get() : backCollider.get();
    if (sensor) {
        int seen = sensor->physicsSteps;
        engine::Ref<Player_Trigger> watched(sensor);
        // With seen = 41 the wait ends once the counter reaches 42. The Ref also ends it when the
        // sensor is destroyed, where a raw pointer would dangle.
        engine::Until stepped{[watched, seen] { return !watched || watched->physicsSteps > seen; }};
        co_await stepped;
    }
    // A sensor over no block leaves its reference empty, and Walk then refuses a step in that
    // direction.
    frontQuad = frontCollider ? frontCollider->Trigger : engine::Ref<engine::SceneObject>();
    backQuad = backCollider ? backCollider->Trigger : engine::Ref<engine::SceneObject>();
    // During a replay the blocker stays up between steps, as CheckAnswer raised it for the whole
    // run.
    if (!Checking()) ShowBlocker(false);
    readingBlocks_ = false;
}

// Only the button handlers ask this. The replay calls Turn and Walk directly, since its own
// replaying_ flag would make every step refuse.
bool Player_Controller::Busy(const char* action) const {
    if (!isWalking && !readingBlocks_ && !replaying_) return false;
    engine::Log::Infof("Player_Controller: {} waits for the character", action);
    return true;
}

void Player_Controller::Turn(float degrees, const char* name) {
    transform().Rotate({0, degrees, 0});
    // Turning changes which blocks lie in front and behind, so both must be read again before the
    // next step can use them.
    StartChangeBlock();
    if (!Checking()) {
        Step.push_back(name);
        RecordPose();
    }
}

void Player_Controller::Walk(engine::Ref<engine::SceneObject> block, const char* name) {
    if (!block) return;  // no block there: nothing moves and nothing is recorded
    // Set before the routine starts, because Moving is what clears it on arrival.
    isWalking = true;
    StartRoutine(Moving(OverBlock(object(), *block)));
    // Set at departure rather than arrival, so that OnDisable can complete a walk that is cut
    // short.
    if (Game_Controller* game = Game_Controller::instance.get()) game->CurrentPoint = block;
    if (!Checking()) Step.push_back(name);
}

void Player_Controller::Left() {
    if (!Busy("Left")) Turn(-90, "Left");
}

void Player_Controller::Right() {
    if (!Busy("Right")) Turn(90, "Right");
}

void Player_Controller::Up() {
    if (!Busy("Up")) Walk(frontQuad, "Up");
}

void Player_Controller::Down() {
    if (!Busy("Down")) Walk(backQuad, "Down");
}

engine::Routine Player_Controller::Moving(engine::Vec3 target) {
    ShowBlocker(true);
    while (!engine::SamePosition(transform().localPosition, target)) {
        transform().localPosition =
            engine::MoveTowards(transform().localPosition, target, kWalkSpeed * engine().time().deltaTime);
        co_await engine::NextFrame{};
    }
    // The pose is stored on arrival, completing the step whose name Walk stored at departure.
    if (!Checking()) RecordPose();
    StartChangeBlock();
    isWalking = false;
}

void Player_Controller::Revert() {
    if (Busy("Revert")) return;
    // The last entry is the present pose, so the one before it is the goal. With start, A and B
    // recorded, the character returns to A and B is dropped along with the last step name. A lone
    // start pose is never removed.
    if (PrevPosition.size() > 1 && PrevRotation.size() == PrevPosition.size()) {
        engine::Vec3 back = PrevPosition[PrevPosition.size() - 2];
        transform().localPosition = back;
        transform().localRotation = PrevRotation[PrevRotation.size() - 2];
        PrevPosition.pop_back();
        PrevRotation.pop_back();
        if (!Step.empty()) Step.pop_back();
        // The character stands on the block it went back to, or the per-frame placement would put it
        // straight back on the block it had walked to.
        StandOnNearestBlock();
        StartChangeBlock();
    }
    Game_Controller* game = Game_Controller::instance.get();
    // Go is withdrawn even when there was no move left to undo; the commands must be confirmed
    // again before a replay.
    if (game && game->ConfirmCom) {
        game->ConfirmCom = false;
        if (auto* go = game->GoBtn.get()) go->SetInteractable(false);
    }
}

void Player_Controller::StartReplay() {
    if (replaying_) {
        engine::Log::Info("Player_Controller: a replay is already under way");
        return;
    }
    StartRoutine(CheckAnswer());
}

engine::Routine Player_Controller::CheckAnswer() {
    // From here Busy turns button presses away until the replay ends or OnDisable clears the flag.
    replaying_ = true;
    Game_Controller* game = Game_Controller::instance.get();
    if (!game) {
        replaying_ = false;
        co_return;
    }
    engine::Ref<Game_Controller> gameRef(game);
    game->BackToFirstPosition();
    // The start pose has blocks of its own in front and behind.
    StartChangeBlock();
    co_await engine::Seconds{kReplayStart};
    if (!gameRef) co_return;
    // Must follow BackToFirstPosition, which clears it. While it is set, Turn, Walk and Moving
    // leave the record alone, so the replay can be compared with it.
    gameRef->CheckingAnswer = true;
    ShowBlocker(true);
    {
        // The first step may need frontQuad or backQuad, so the read at the start pose has to
        // finish even if it outlasts the opening delay.
        engine::Until settled{[this] { return !isWalking && !readingBlocks_; }};
        co_await settled;
    }
    // The loop keeps references into this list across many frames, so it works on a copy of its
    // own.
    const std::vector<std::string> steps = Step;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const std::string& s = steps[i];
        // Steps are replayed as relative moves: Up and Down use the blocks read after the previous
        // step, not stored destinations. A name other than the first three is taken as Down.
        if (s == "Left")
            Turn(-90, "Left");
        else if (s == "Right")
            Turn(90, "Right");
        else if (s == "Up")
            Walk(frontQuad, "Up");
        else
            Walk(backQuad, "Down");
        // Judge the pose once the walk and its block read are over.
        engine::Until settled{[this] { return !isWalking && !readingBlocks_; }};
        co_await settled;
        // Entry 0 is the start pose, so step i should end at entry i + 1. For the steps Up and
        // Left, Up (i = 0) is compared with entry 1 and Left with entry 2.
        if (i + 1 < PrevPosition.size() && i + 1 < PrevRotation.size()) {
            engine::Vec3 wantPos = PrevPosition[i + 1];
            engine::Quat wantRot = PrevRotation[i + 1];
            double mismatch = 0;
            while (!engine::SamePosition(transform().localPosition, wantPos) &&
                   !SameRotation(transform().localRotation, wantRot) && mismatch < kPoseMismatchLimit) {
                engine::Log::Info("Not Right");
                mismatch += engine().time().deltaTime;
                co_await engine::NextFrame{};
            }
        }
        co_await engine::Seconds{kReplayPause};
        if (!gameRef) co_return;
    }
    engine::SceneObject* point = gameRef->CurrentPoint.get();
    // The verdict rests on the name of the final block alone; the route taken does not matter.
    if (point && point->name() == gameRef->EndPoint) {
        engine::Log::Info("Correct");
        replaying_ = false;
        co_return;
    }
    ShowBlocker(false);
    PrevPosition.clear();
    PrevRotation.clear();
    Step.clear();
    // This also clears CheckingAnswer, so the following block read lowers the blocker again. The
    // lists were emptied first, which makes the pose recorded below the new entry 0.
    gameRef->BackToFirstPosition();
    StartChangeBlock();
    RecordPose();
    engine::Log::Info("Wrong");
    replaying_ = false;
}
