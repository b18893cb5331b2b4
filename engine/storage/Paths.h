#pragma once
// The app's folders. Every path is returned without a trailing slash, because the app appends
// texts that start with "/". Overrides are for the front end's options and for tests; an empty
// override goes back to the default. Main thread only.
#include <filesystem>
#include <string>

namespace engine {

class Paths {
  public:
    // $XDG_DATA_HOME/quorrel, else $HOME/.local/share/quorrel.
    static std::string PersistentDataPath();
    static void SetPersistentDataPath(std::string path);

    // $XDG_CACHE_HOME/quorrel, else $HOME/.cache/quorrel.
    static std::string TemporaryCachePath();
    static void SetTemporaryCachePath(std::string path);

    // The setter's value, else $QUORREL_ASSETS, else the assets folder the app was built with.
    static std::string AssetsPath();
    static void SetAssetsPath(std::string path);

    static std::string StreamingAssetsPath();  // assets + "/streaming"
    static std::string ResourcesPath();        // assets + "/resources"
    static std::string ScenesPath();           // assets + "/scenes"

    // Creates the folder and its parents when missing; logs and returns false when it cannot.
    static bool EnsureFolder(const std::filesystem::path& folder);

    static void ResetOverrides();
};

}  // namespace engine
