/*
 * Answers camera and microphone prompts from typed commands and keeps one embedded store for the
 * process. StartContentServices is the way in: its first call registers the two commands, and
 * every call goes on to check the store. Both commands end in AnswerPrompt and differ only in the
 * answer they pass.
 */
#include "tools/quorrel/ContentCommands.h"

#include <memory>

#include "engine/config/Settings.h"
#include "engine/log/Log.h"
#include "platform/permissions/Permissions.h"
#include "tools/quorrel/Player.h"
#include "tools/store/StoreServer.h"

namespace quorrel {
namespace {

// Returns the complaint as text, or an empty string once the answer is given and one frame has run
// after it. `allow` alone and `allow camera now` are both turned down before anything is answered.
std::string AnswerPrompt(Player& p, const std::string& rest, bool granted) {
    std::string words = rest;
    std::string permission = TakeWord(words);
    if (permission.empty()) return "which permission? (camera, microphone)";
    if (!words.empty()) return "one permission at a time";
    platform::Permissions::Instance().Answer(permission, granted);
    p.RunFrames(1);
    return "";
}

// One store for the process: a later session of the same process (after the settings were reset) finds it
// running and registers its address again.
void StartEmbeddedStore() {
    static std::unique_ptr<store::StoreServer> server;
    if (server && server->running()) {
        if (engine::Settings::Instance().GetString("store.url").empty())
            engine::Settings::Instance().SetEmbeddedStoreUrl(server->url());
        return;
    }
    server = store::StartEmbeddedStoreIfNeeded();
}

}  // namespace

void StartContentServices() {
    static bool added = [] {
        Player::AddCommand("allow", "allow camera | allow microphone",
                           [](Player& p, const std::string& rest) { return AnswerPrompt(p, rest, true); });
        Player::AddCommand("deny", "deny camera | deny microphone",
                           [](Player& p, const std::string& rest) { return AnswerPrompt(p, rest, false); });
        return true;
    }();
    (void)added;
    StartEmbeddedStore();
}

}  // namespace quorrel
