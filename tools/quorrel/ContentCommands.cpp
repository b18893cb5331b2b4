#include "tools/quorrel/ContentCommands.h"

#include <chrono>
#include <memory>
#include <thread>

#include "engine/config/Settings.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "platform/permissions/Permissions.h"
#include "tools/quorrel/Player.h"
#include "tools/store/StoreServer.h"

namespace quorrel {
namespace {

constexpr int kStorePort = 8642;

std::string AnswerPrompt(Player& p, const std::string& rest, bool granted) {
    std::string words = rest;
    std::string permission = TakeWord(words);
    if (permission.empty()) return "which permission? (camera)";
    if (!words.empty()) return "one permission at a time";
    platform::Permissions::Instance().Answer(permission, granted);
    p.RunFrames(1);
    return "";
}

std::unique_ptr<store::StoreServer>& EmbeddedStore() {
    static std::unique_ptr<store::StoreServer> server;
    return server;
}

void StartEmbeddedStore() {
    auto& settings = engine::Settings::Instance();
    if (!settings.GetString("store.url").empty()) return;
    auto& server = EmbeddedStore();
    if (server && server->running()) {
        // Started by an earlier session of this process; the settings may have been reset since.
        settings.SetEmbeddedStoreUrl(server->url());
        return;
    }
    server = std::make_unique<store::StoreServer>();
    std::string error;
    store::StoreOptions options;
    options.port = kStorePort;
    if (!server->Start(options, error)) {
        options.port = 0;
        if (!server->Start(options, error)) {
            engine::Log::Errorf("The embedded content store did not start: {}", error);
            server.reset();
            return;
        }
    }
    settings.SetEmbeddedStoreUrl(server->url());
    engine::Log::Infof("Embedded content store: {} serving {}", server->url(), server->root().string());
}

}  // namespace

void StartContentServices(engine::Engine& engine) {
    static bool added = [] {
        Player::AddCommand("allow", "allow camera",
                           [](Player& p, const std::string& rest) { return AnswerPrompt(p, rest, true); });
        Player::AddCommand("deny", "deny camera",
                           [](Player& p, const std::string& rest) { return AnswerPrompt(p, rest, false); });
        return true;
    }();
    (void)added;
    StartEmbeddedStore();
    // Real time is kept to at least a quarter of game time: downloads, checksums and file syncs take real
    // time, and a script's frames would otherwise race through an expectation's seconds of game time
    // before they are done. At 60 frames per second in real time this never sleeps.
    const auto begin = std::chrono::steady_clock::now();
    engine.AddPhaseHook(engine::Phase::Input, [begin](engine::Engine& e) {
        const auto due = begin + std::chrono::duration<double>(e.time().unscaledTime * 0.25);
        if (std::chrono::steady_clock::now() < due) std::this_thread::sleep_until(due);
    });
}

}  // namespace quorrel
