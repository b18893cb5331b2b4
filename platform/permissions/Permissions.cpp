/*
 * Decides permission requests from a fixed setting, a stored grant or the user's answer. Request
 * calls back at once when State already knows the answer; otherwise the request sits in waiting_
 * until Answer or Cancel takes it out. Grants are kept in a JSON file that is read again for each
 * lookup, so there is no cached copy to keep in step.
 */
#include "platform/permissions/Permissions.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/config/Settings.h"
#include "engine/log/Log.h"
#include "engine/scene/JsonText.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"

namespace platform {
namespace {

std::filesystem::path GrantsFile() {
    return std::filesystem::path(engine::Paths::PersistentDataPath()) / "permissions.json";
}

// "allow", "deny", or anything else (normally "ask") for no fixed answer.
PermissionAnswer FromSetting(const std::string& permission) {
    std::string key = "permissions." + permission;
    // A key the settings do not know counts as no fixed answer, the same as "ask".
    if (!engine::Settings::Find(key)) return PermissionAnswer::Unanswered;
    std::string value = engine::Settings::Instance().GetString(key);
    if (value == "allow") return PermissionAnswer::Granted;
    if (value == "deny") return PermissionAnswer::Denied;
    return PermissionAnswer::Unanswered;
}

}  // namespace

Permissions& Permissions::Instance() {
    static Permissions instance;
    return instance;
}

void Permissions::Reset() {
    // nextId_ is not rewound, so an id handed out before the reset cannot cancel a request made
    // after it.
    Instance().waiting_.clear();
}

std::vector<std::string> Permissions::RememberedGrants() const {
    auto text = engine::ReadFile(GrantsFile());
    // With no readable file there is simply no grant yet, so this path logs nothing.
    if (!text) return {};
    engine::JsonTextError broken;
    // Text that does not parse becomes a null value, which fails the is_object test below and
    // takes the same warning path as JSON of the wrong shape.
    auto json = engine::ParseJsonText(*text, broken).value_or(nlohmann::json());
    std::vector<std::string> out;
    if (!json.is_object() || !json.contains("granted") || !json["granted"].is_array()) {
        engine::Log::Warningf("Permissions: {} is not a permission list; no grant is remembered",
                              GrantsFile().string());
        return out;
    }
    for (auto& g : json["granted"])
        if (g.is_string()) out.push_back(g.get<std::string>());
    return out;
}

void Permissions::Remember(const std::string& permission, bool granted) {
    std::vector<std::string> grants = RememberedGrants();
    auto it = std::find(grants.begin(), grants.end(), permission);
    // Nothing to write when the list already agrees: granted and listed, or denied and not listed.
    // Past this line a denial implies that `it` points at a real entry, which the erase below
    // relies on.
    if (granted == (it != grants.end())) return;
    if (granted)
        grants.push_back(permission);
    else
        grants.erase(it);
    if (!engine::Paths::EnsureFolder(GrantsFile().parent_path())) return;
    engine::WriteFileAtomic(GrantsFile(), nlohmann::json{{"granted", grants}}.dump(2) + "\n");
}

PermissionAnswer Permissions::State(const std::string& permission) const {
    // The setting is tested before the file, so "deny" there beats a stored grant.
    if (PermissionAnswer fixed = FromSetting(permission); fixed != PermissionAnswer::Unanswered) return fixed;
    auto grants = RememberedGrants();
    if (std::find(grants.begin(), grants.end(), permission) != grants.end()) return PermissionAnswer::Granted;
    return PermissionAnswer::Unanswered;
}

bool Permissions::IsWaiting(const std::string& permission) const {
    return std::any_of(waiting_.begin(), waiting_.end(),
                       [&](const Waiting& w) { return w.permission == permission; });
}

int Permissions::Request(const std::string& permission, Callback callback) {
    // An empty callback could not be told the answer, so nothing is queued and 0 is returned.
    if (!callback) return 0;
    switch (State(permission)) {
        case PermissionAnswer::Granted:
            callback(true);
            return 0;
        case PermissionAnswer::Denied:
            callback(false);
            return 0;
        case PermissionAnswer::Unanswered:
            break;
    }
    engine::Log::Infof("Permission prompt: the app asks for the {} (answer with: allow {} / deny {})",
                       permission, permission, permission);
    // Ids start at 1, which leaves 0 free to mean that nothing is waiting.
    int id = nextId_++;
    waiting_.push_back({id, permission, std::move(callback)});
    return id;
}

void Permissions::Cancel(int id) {
    // An id that was already answered, or 0, matches no entry and changes nothing.
    std::erase_if(waiting_, [id](const Waiting& w) { return w.id == id; });
}

void Permissions::Answer(const std::string& permission, bool granted) {
    engine::Log::Infof("Permission prompt: {} {}", permission, granted ? "allowed" : "denied");
    // Stored before the callbacks run, so one that calls State or Request looks at the updated
    // list.
    Remember(permission, granted);
    // Callbacks may ask again or cancel others: take the waiting ones out first.
    std::vector<Waiting> answered;
    std::erase_if(waiting_, [&](Waiting& w) {
        if (w.permission != permission) return false;
        answered.push_back(std::move(w));
        return true;
    });
    // This walks the local list, so a request filed by a callback goes to waiting_ and is not
    // answered by this loop.
    for (auto& w : answered) w.callback(granted);
}

}  // namespace platform
