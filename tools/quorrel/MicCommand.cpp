/*
 * Adds the mic command, which changes what the engine's microphone hears: a sound file, found and
 * loaded first, or no backend at all for "none". It runs no frame of its own.
 */
#include "tools/quorrel/MicCommand.h"

#include <fmt/format.h>

#include <filesystem>

#include "engine/audio/FileMicrophone.h"
#include "engine/audio/Microphone.h"
#include "engine/storage/Paths.h"
#include "tools/quorrel/Player.h"

namespace quorrel {
namespace {

namespace fs = std::filesystem;

// A relative path not found from the current folder is looked up in the assets folder.
fs::path Resolve(const std::string& raw) {
    fs::path path(raw);
    std::error_code ec;
    if (path.is_absolute() || fs::exists(path, ec)) return path;
    fs::path inAssets = fs::path(engine::Paths::AssetsPath()) / path;
    // When neither place has the file, the path comes back as typed, so the error names what the
    // script wrote.
    return fs::exists(inAssets, ec) ? inAssets : path;
}

std::string Mic(Player& p, const std::string& rest) {
    std::string r = rest;
    const std::string what = TakeWord(r);
    if (what.empty() || !Trim(r).empty()) return "usage: mic <sound file> | mic none";
    auto& mic = engine::Microphone::Of(p.engine());
    if (what == "none") {
        mic.SetBackend(nullptr);
        return "";
    }
    const fs::path path = Resolve(what);
    // Loaded before the backend is touched, so an unreadable file leaves the microphone as it was.
    auto heard = engine::LoadAudioClip(path);
    if (!heard) return fmt::format("cannot read {} as sound (see the log above)", path.string());
    // A file backend already in place stays and gets the new clip; another kind, or none, is
    // replaced.
    if (auto* file = dynamic_cast<engine::FileMicrophone*>(mic.backend()))
        file->Hear(std::move(heard));
    else
        mic.SetBackend(std::make_unique<engine::FileMicrophone>(std::move(heard)));
    return "";
}

}  // namespace

void AddMicCommand() {
    Player::AddCommand("mic", "mic <sound file> | mic none", Mic);
}

}  // namespace quorrel
