#pragma once
// The operating system's permission prompt. A request for a permission the user has not answered yet
// waits until the user answers (in the terminal front end `allow camera` / `deny camera`; in tests a
// call to Answer). A permission answered before is answered again at once.
//
// Where an answer comes from, first match wins:
//   1. the setting "permissions.<name>" when the settings know that key: "allow", "deny" or "ask";
//   2. a grant remembered in the persistent data folder ("permissions.json"), as a device remembers it;
//   3. the user, through Answer.
// A denial is not remembered: the next request asks again, as the device's prompt does after a plain
// "deny". Denying also forgets an earlier grant (the user revoked it in the device settings).
//
// Callbacks run on the main thread, inside Request (a known answer) or inside Answer. Process-wide.
#include <functional>
#include <string>
#include <vector>

namespace platform {

enum class PermissionAnswer { Unanswered, Granted, Denied };

class Permissions {
  public:
    static constexpr const char* kCamera = "camera";
    using Callback = std::function<void(bool granted)>;

    static Permissions& Instance();
    // Forgets the waiting requests (tests and restarts). Remembered grants stay in their file.
    static void Reset();

    // Returns 0 when the callback has already run; otherwise an id for Cancel.
    int Request(const std::string& permission, Callback callback);
    void Cancel(int id);
    // The user's answer. Every waiting request for `permission` is answered, oldest first.
    void Answer(const std::string& permission, bool granted);

    // The answer a request would get now.
    PermissionAnswer State(const std::string& permission) const;
    bool IsWaiting(const std::string& permission) const;

  private:
    struct Waiting {
        int id;
        std::string permission;
        Callback callback;
    };
    std::vector<std::string> RememberedGrants() const;
    void Remember(const std::string& permission, bool granted);

    std::vector<Waiting> waiting_;
    int nextId_ = 1;
};

}  // namespace platform
