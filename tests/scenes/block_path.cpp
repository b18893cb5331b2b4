// The block path game on a small floor of blocks: actions recorded from the buttons, undo, the replay's
// verdicts, and the character's sensors naming the blocks around it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/SceneFile.h"
#include "engine/ui/Button.h"
#include "scenes/BlockPath.h"
#include "scenes/Register.h"

using namespace engine;

namespace {

constexpr float kGap = 0.1f;  // between block centres: half a second's walk

// Blocks A, B, C in a row along the card's +x and D beside B at -z: the character starts on A facing +x
// (90°), so Up, Right, Up ends on D.
struct BlockGame {
    Engine engine;
    Game_Controller* game = nullptr;
    Player_Controller* player = nullptr;
    Button* go = nullptr;

    explicit BlockGame(const std::string& goal = "D") {
        RegisterEngineComponents();
        RegisterSceneComponents();
        auto block = [](const char* name, float x, float z) {
            return Json{{"name", name},
                        {"position", {x, 0, z}},
                        {"components", {{{"type", "BoxCollider"}, {"size", {0.09, 0.2, 0.09}}}}}};
        };
        auto sensor = [](const char* name, float z) {
            return Json{{"name", name},
                        {"position", {0, 0, z}},
                        {"components",
                         {{{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", 0.02}},
                          {{"type", "Player_Trigger"}}}}};
        };
        // The card stands turned, moved and scaled, as a tracked card does.
        Json root = {
            {"name", "Path"},
            {"position", {1, 2, 3}},
            {"rotation", {-90, 30, 0}},
            {"scale", {2, 2, 2}},
            {"children",
             {{{"name", "Blocks"},
               {"children",
                {block("A", 0, 0), block("B", kGap, 0), block("C", 2 * kGap, 0), block("D", kGap, -kGap)}}},
              {{"name", "Game"},
               {"components",
                {{{"type", "Game_Controller"},
                  {"StartingPoint", "A"},
                  {"EndPoint", goal},
                  {"Player", "Path/Player"},
                  {"Quad", {"Path/Blocks/A", "Path/Blocks/B", "Path/Blocks/C", "Path/Blocks/D"}},
                  {"GoBtn", "Path/Go"}}}}},
              {{"name", "Player"},
               {"position", {0, 0.05, 0}},
               {"components",
                {{{"type", "Player_Controller"},
                  {"Blocker", "Path/Blocker"},
                  {"frontCollider", "Path/Player/Front"},
                  {"backCollider", "Path/Player/Back"}}}},
               {"children", {sensor("Front", kGap), sensor("Back", -kGap)}}},
              {{"name", "Go"}, {"components", {{{"type", "Button"}}}}},
              {{"name", "Blocker"}, {"active", false}}}}};
        SceneDocument doc;
        doc.name = "Path";
        doc.json = {{"objects", {root}}};
        Instantiate(engine, doc);
        game = engine.FindObjectOfType<Game_Controller>();
        player = engine.FindObjectOfType<Player_Controller>();
        go = engine.Find("Path/Go")->GetComponent<Button>();
        Settle();
    }
    ~BlockGame() { Game_Controller::instance.Reset(); }

    void Settle() {
        engine.Frame(0.02f);
        engine.RunUntil([&] { return !player->isWalking && !player->readingBlocks(); }, 5, 0.02f);
    }
    // L R U D for the arrows, B for undo; each waits until the character stands still.
    void Press(const std::string& keys) {
        for (char k : keys) {
            if (k == 'L')
                player->Left();
            else if (k == 'R')
                player->Right();
            else if (k == 'U')
                player->Up();
            else if (k == 'D')
                player->Down();
            else
                player->Revert();
            engine.Frame(0.02f);
            Settle();
        }
    }
    std::string Block() const { return game->CurrentPoint ? game->CurrentPoint->name() : "(none)"; }
    std::string Front() const { return player->frontQuad ? player->frontQuad->name() : "(none)"; }
    bool Replay(const char* verdict) {
        std::uint64_t from = Log::NextSequence();
        game->CheckAnswwer();
        return engine.RunUntil([&] { return Log::Contains(verdict, from); }, 20, 0.02f);
    }
    bool BlockerShown() { return engine.Find("Path")->Find("Blocker")->activeSelf(); }
};

TEST(BlockPath, TheSensorsNameTheBlocksAroundTheCharacterAsItMoves) {
    BlockGame g;
    EXPECT_EQ(g.Front(), "B");
    EXPECT_FALSE(g.player->backQuad);  // nothing behind the start block
    ASSERT_EQ(g.player->PrevPosition.size(), 1u);
    EXPECT_FALSE(g.BlockerShown());

    g.Press("U");
    EXPECT_EQ(g.Block(), "B");
    EXPECT_EQ(g.Front(), "C");
    EXPECT_EQ(g.player->backQuad->name(), "A");
    g.Press("R");
    EXPECT_EQ(g.Front(), "D");
    // The per-frame placement keeps the turn.
    g.engine.RunFor(0.2, 0.02f);
    EXPECT_NEAR(g.player->transform().localEulerAngles().y, 180, 0.01);
    // Facing +z on B: nothing in front, so a step forward does nothing and records nothing.
    g.Press("LLU");
    EXPECT_EQ(g.Block(), "B");
    EXPECT_EQ(g.Front(), "(none)");
    // A step back walks to D without turning.
    g.Press("D");
    EXPECT_EQ(g.Block(), "D");
    EXPECT_NEAR(g.player->transform().localEulerAngles().y, 0, 0.01);
    EXPECT_EQ(g.player->Step, (std::vector<std::string>{"Up", "Right", "Left", "Left", "Down"}));
    EXPECT_EQ(g.player->PrevPosition.size(), 6u);
    EXPECT_EQ(g.player->PrevRotation.size(), 6u);
}

TEST(BlockPath, UndoTakesBackOneActionAndCancelsTheConfirmation) {
    BlockGame g;
    Vec3 start = g.player->transform().localPosition;
    g.Press("B");  // nothing beyond the start: the character stays
    EXPECT_TRUE(SamePosition(g.player->transform().localPosition, start));
    EXPECT_EQ(g.player->PrevPosition.size(), 1u);

    g.Press("UR");
    g.game->ConfirmCommand();
    EXPECT_TRUE(g.go->interactable);
    g.Press("B");
    EXPECT_EQ(g.player->Step, std::vector<std::string>{"Up"});
    EXPECT_FALSE(g.game->ConfirmCom);
    EXPECT_FALSE(g.go->interactable);
    g.Press("B");
    g.engine.RunFor(0.2, 0.02f);
    // Back on the start block, and it stays there.
    EXPECT_EQ(g.Block(), "A");
    EXPECT_TRUE(SamePosition(g.player->transform().localPosition, start));
    EXPECT_EQ(g.Front(), "B");
    EXPECT_TRUE(g.player->Step.empty());
}

TEST(BlockPath, ARightAnswerIsCorrectAndEndsTheGame) {
    BlockGame g;
    g.Press("URU");
    g.game->ConfirmCommand();
    ASSERT_TRUE(g.Replay("Correct"));
    EXPECT_FALSE(Log::Contains("Wrong"));
    EXPECT_EQ(g.Block(), "D");
    EXPECT_TRUE(g.game->CheckingAnswer);
    EXPECT_TRUE(g.BlockerShown());
    // With the answer checked, the actions still move the character but record nothing.
    g.Press("D");
    EXPECT_EQ(g.Block(), "B");
    EXPECT_EQ(g.player->Step.size(), 3u);
    EXPECT_EQ(g.player->PrevPosition.size(), 4u);
}

TEST(BlockPath, AWrongAnswerGoesBackToTheStartWithAnEmptyRecord) {
    BlockGame g;
    g.Press("UU");
    g.game->ConfirmCommand();
    ASSERT_TRUE(g.Replay("Wrong"));
    g.Settle();
    EXPECT_EQ(g.Block(), "A");
    EXPECT_FALSE(g.game->CheckingAnswer);
    EXPECT_FALSE(g.go->interactable);
    EXPECT_FALSE(g.BlockerShown());
    EXPECT_TRUE(g.player->Step.empty());
    EXPECT_EQ(g.player->PrevPosition.size(), 1u);
    EXPECT_EQ(g.player->PrevRotation.size(), 1u);
    EXPECT_EQ(g.Front(), "B");
    // A new program can be recorded and played at once.
    g.Press("URU");
    g.game->ConfirmCommand();
    EXPECT_TRUE(g.Replay("Correct"));
}

TEST(BlockPath, PressesDuringAWalkOrAReplayAreIgnored) {
    BlockGame g;
    g.player->Up();
    g.engine.Frame(0.02f);
    g.player->Up();  // still walking to B
    g.player->Left();
    g.Settle();
    EXPECT_EQ(g.player->Step, std::vector<std::string>{"Up"});
    EXPECT_EQ(g.Block(), "B");

    g.Press("R");
    g.Press("U");
    g.game->ConfirmCommand();
    std::uint64_t from = Log::NextSequence();
    g.game->CheckAnswwer();
    g.engine.RunFor(0.5, 0.02f);
    g.player->Left();
    g.player->Revert();
    g.game->CheckAnswwer();
    EXPECT_TRUE(g.engine.RunUntil([&] { return Log::Contains("Correct", from); }, 20, 0.02f));
    EXPECT_EQ(g.player->Step.size(), 3u);
}

TEST(BlockPath, ACardThatLeavesMidWalkOrMidReplayPlaysOnWhenItComesBack) {
    BlockGame g;
    SceneObject* card = g.engine.Find("Path");
    g.player->Up();
    g.engine.RunFor(0.1, 0.02f);
    card->SetActive(false);
    g.engine.Frame(0.02f);
    card->SetActive(true);
    g.Settle();
    EXPECT_EQ(g.Block(), "B");
    EXPECT_EQ(g.player->PrevPosition.size(), 2u);  // the walk counts as arrived
    g.Press("RU");
    EXPECT_EQ(g.Block(), "D");

    g.game->ConfirmCommand();
    g.game->CheckAnswwer();
    g.engine.RunFor(0.5, 0.02f);
    card->SetActive(false);
    g.engine.Frame(0.02f);
    card->SetActive(true);
    g.Settle();
    // Back where the record ends, recording again; the same answer can be checked once more.
    EXPECT_EQ(g.Block(), "D");
    EXPECT_FALSE(g.game->CheckingAnswer);
    EXPECT_FALSE(g.BlockerShown());
    g.game->ConfirmCommand();
    EXPECT_TRUE(g.Replay("Correct"));
}

}  // namespace
