// The device's permission prompt stand-in: waiting requests, the user's answer, a remembered grant, and
// the prompt component that hands the answer to its scene a frame later.
#include "platform/permissions/PermissionPrompt.h"
#include "tests/content/ContentAppFixture.h"

namespace contentapp {
namespace {

using platform::PermissionAnswer;
using platform::Permissions;

class PermissionPromptTest : public ContentAppTest {};

TEST_F(PermissionPromptTest, RequestsWaitForTheAnswerAndAGrantIsRemembered) {
    Permissions& p = Permissions::Instance();
    std::vector<std::string> answers;
    int first = p.Request("camera", [&](bool g) { answers.push_back(g ? "first yes" : "first no"); });
    int second = p.Request("camera", [&](bool g) { answers.push_back(g ? "second yes" : "second no"); });
    int other = p.Request("microphone", [&](bool g) { answers.push_back(g ? "mic yes" : "mic no"); });
    EXPECT_NE(first, 0);
    EXPECT_TRUE(p.IsWaiting("camera"));
    p.Cancel(second);
    p.Answer("camera", true);
    EXPECT_EQ(answers, (std::vector<std::string>{"first yes"}));
    EXPECT_FALSE(p.IsWaiting("camera"));
    EXPECT_TRUE(p.IsWaiting("microphone")) << other;

    // A new run: the device still knows the grant, and answers at once.
    Permissions::Reset();
    EXPECT_EQ(p.State("camera"), PermissionAnswer::Granted);
    EXPECT_EQ(p.Request("camera", [&](bool g) { answers.push_back(g ? "again yes" : "again no"); }), 0);
    EXPECT_EQ(answers.back(), "again yes");

    // Denying revokes it; a denial itself is not remembered.
    p.Answer("camera", false);
    EXPECT_EQ(p.State("camera"), PermissionAnswer::Unanswered);
    EXPECT_NE(p.Request("camera", [](bool) {}), 0);
}

TEST_F(PermissionPromptTest, ADamagedGrantFileGrantsNothing) {
    WriteFile(Data() / "permissions.json", "{ not json");
    EXPECT_EQ(Permissions::Instance().State("camera"), PermissionAnswer::Unanswered);
    Permissions::Instance().Answer("camera", true);
    EXPECT_EQ(Permissions::Instance().State("camera"), PermissionAnswer::Granted)
        << "the file is written anew";
}

TEST_F(PermissionPromptTest, ThePromptAnswersItsSceneOnTheFollowingFrame) {
    testScenes["Prompt"] = R"({"objects": [
        {"name": "Answer", "components": [{"type": "Text", "text": ""}]},
        {"name": "Dialog", "active": false, "components": [{"type": "View"}]},
        {"name": "Prompt", "components": [{"type": "PermissionPrompt", "promptView": "Dialog",
            "onAnswer": [{"target": "Answer", "component": "Text", "op": "SetText"}]}]}]})";
    StartOn("Prompt");
    EXPECT_TRUE(Visible("Dialog"));
    Permissions::Instance().Answer("camera", false);
    EXPECT_FALSE(Visible("Dialog"));
    EXPECT_EQ(TextOf("Answer"), "") << "not inside the answer itself";
    e().Frame();
    EXPECT_EQ(TextOf("Answer"), "false");

    Get<platform::PermissionPrompt>("Prompt")->Ask();
    EXPECT_TRUE(Visible("Dialog"));
    Permissions::Instance().Answer("camera", true);
    e().Frame();
    EXPECT_EQ(TextOf("Answer"), "true");

    // Granted now: a new screen is answered without a dialog.
    StartOn("Prompt");
    EXPECT_FALSE(Visible("Dialog"));
    EXPECT_EQ(TextOf("Answer"), "true");

    // A prompt that goes away while it waits is not called back.
    Permissions::Instance().Answer("camera", false);
    StartOn("Prompt");
    ASSERT_TRUE(Permissions::Instance().IsWaiting("camera"));
    e().Destroy(Object("Prompt"));
    e().Frame();
    EXPECT_FALSE(Permissions::Instance().IsWaiting("camera"));
}

}  // namespace
}  // namespace contentapp
