/*
 * Resolves the app's settings from the values loaded or set at run time, then from the defaults in
 * one table, where a store prefix is filled in at read time. Load checks a whole file into a local
 * map before merging it into values_, which Set writes too. The getters look the key up in the
 * table, let Resolve pick the value and leave the type check to Typed. The type of a table default
 * decides which type Load, Set and the getters accept for that key. The first helpers turn byte
 * offsets and parser messages into error texts that point into the file.
 */
#include "engine/config/Settings.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "engine/log/Log.h"
#include "engine/scene/JsonText.h"

namespace engine {
namespace {
namespace fs = std::filesystem;
using namespace std::string_literals;

// Resolve expands this at the start of a default only. A value that was loaded or set is returned
// as written, even if it begins with the same text.
constexpr std::string_view kStorePrefix = "{store}";
// Must end in a slash, since StoreUrl() returns it without passing it through WithSlash.
constexpr std::string_view kBuiltInStoreUrl = "http://127.0.0.1:8642/";

// The one table of keys. "{store}" at the start of a default stands for StoreUrl().
const SettingSpec kTable[] = {
    {"store.url", ""s,
     "Content store address; empty starts the embedded store in-process and uses its address"},
    {"contentPacks.url", "{store}packs/"s, "Host of the content packs and their catalog"},
    {"webService.url", "{store}api/zim/zimdata.php"s, "Content web service's asset-data query"},
    {"webService.timeoutSeconds", 30.0, "How long a content web service query may take"},
    {"datasets.url", "{store}Tandrel/datasets"s, "Folder of the series' image-target dataset pairs"},
    {"media.videoUrl", "{store}video/"s, "Folder of the downloadable videos"},
    {"media.folderUrl", "{store}Tandrel/version1/video"s, "Folder of the media test screen's files"},
    {"media.uploadUrl", "{store}upload"s, "Upload endpoint of the media test screen"},
    {"quiz.questionsUrl", "{store}quiz/"s, "Folder of the quiz question files and their media"},
    {"reachability.probeUrl", "{store}"s,
     "Address probed with a GET to verify that the internet is reachable"},
    {"reachability.timeoutSeconds", 5.0, "How long one reachability probe may take"},
    {"maker.privacyPolicyUrl", "{store}maker/privacy.html"s, "The maker's privacy-policy page"},
    {"maker.websiteUrl", "{store}maker/index.html"s, "The maker's website"},
    {"maker.storeUrl", "{store}maker/shop.html"s, "The maker's online store"},
    {"appStore.detailsUrl", "{store}apps/details?id="s,
     "App-store details page; the package name and \"&hl=en\" are appended"},
    {"launcher.opener", "xdg-open"s,
     "Program that opens a web address (run with the address as its one argument)"},
    {"launcher.appRunner", "gtk-launch"s, "Program that starts an installed app (run with the package name)"},
    {"permissions.gallery", "ask"s, "The gallery permission: allow, deny, or ask (saves and picks go ahead)"},
    {"gallery.chooser", ""s, "File chooser run to pick a picture or a video (zenity); empty: pick answers"},
    {"gallery.folder", ""s, "Folder that holds the gallery's albums; empty: the user's pictures folder"},
    {"recording.resetCode", ""s, "Code that resets the recording lock; empty: reset by code is off", true},
    {"net.timeoutSeconds", 30.0, "A web request fails when no data moves for this long (0: never)"},
    {"camera.source", ""s,
     "Camera frames: an image folder, image files separated by commas, a video file or device:N; "
     "empty: the scripted tracker"},
    {"camera.calibrationFile", ""s, "OpenCV calibration file of the camera; empty: the field of view"},
    {"camera.fieldOfView", 60.0, "Horizontal field of view of the camera, degrees (without a calibration)"},
    {"camera.framesPerSecond", 30.0, "Pace at which image files are played as camera frames"},
    {"camera.detectOnWorker", true,
     "While cards are tracked, look for new ones on a worker thread (taken up by the next frame)"},
    {"audio.device", ""s, "Sound output device by name; empty: the system's default"},
};

// The cases follow the order of the alternatives in SettingValue, so a change there needs one
// here. The article is part of the text because callers put it straight after "must be" or "is".
const char* TypeName(const SettingValue& v) {
    switch (v.index()) {
        case 0:
            return "a string";
        case 1:
            return "a number";
        default:
            return "true or false";
    }
}

struct Position {
    std::size_t line = 1, column = 1;
};

Position PositionOf(std::string_view text, std::size_t offset) {
    // An offset past the end gives the position just after the last byte instead of reading beyond
    // the text.
    offset = std::min(offset, text.size());
    Position p;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++p.line;
            p.column = 1;
        } else {
            ++p.column;
        }
    }
    return p;
}

// Where `key` stands as an object key ("key" then optional blanks then ':'), so that errors about a value
// can point into the file. nlohmann keeps no positions for parsed values.
std::optional<std::size_t> KeyOffset(std::string_view text, std::string_view key) {
    // The quotes keep a key from matching inside a longer one, as "media.videoUrl" would inside
    // "media.videoUrlOld".
    std::string quoted = "\""s + std::string(key) + "\"";
    for (std::size_t at = text.find(quoted); at != std::string_view::npos; at = text.find(quoted, at + 1)) {
        std::size_t i = at + quoted.size();
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        // Without the colon the match is a string value that happens to equal the key, so the
        // search goes on.
        if (i < text.size() && text[i] == ':') return at;
    }
    // A key spelled with JSON escapes is not found in the raw text; Where then names the file
    // alone.
    return std::nullopt;
}

std::string Where(const std::string& file, std::string_view text, std::string_view key) {
    if (auto at = KeyOffset(text, key)) {
        Position p = PositionOf(text, *at);
        return fmt::format("{}:{}:{}", file, p.line, p.column);
    }
    return file;
}

// nlohmann's message repeats the position in its own words; keep only the part that says what is wrong.
std::string ParseProblem(const std::string& what) {
    std::string text = what;
    if (auto bracket = text.find("] "); text.rfind("[json.exception", 0) == 0 && bracket != std::string::npos)
        text = text.substr(bracket + 2);
    if (auto column = text.find("column ");
        text.rfind("parse error at line ", 0) == 0 && column != std::string::npos)
        if (auto colon = text.find(": ", column); colon != std::string::npos) text = text.substr(colon + 2);
    // The text around the fault may be a secret's value; the position is enough to find it.
    if (auto quote = text.find("; last read: '"); quote != std::string::npos) {
        // Searching from the back finds the end of the quoted text even if that text itself
        // contains a quote and a semicolon. The cut takes in the closing quote but leaves the "; "
        // that joins the next part. With no such end, everything from the quote on is dropped.
        auto close = text.rfind("'; ");
        text.erase(quote,
                   close != std::string::npos && close > quote ? close + 1 - quote : std::string::npos);
    }
    return text;
}

// `like` lends only its type, never its value. Nothing is converted between kinds: the string "30"
// is no number, and a JSON null fits none of the three.
std::optional<SettingValue> FromJson(const nlohmann::json& v, const SettingValue& like) {
    switch (like.index()) {
        case 0:
            if (v.is_string()) return SettingValue{v.get<std::string>()};
            break;
        case 1:
            // Whole numbers count too, so 30 in the file is stored as 30.0.
            if (v.is_number()) return SettingValue{v.get<double>()};
            break;
        default:
            if (v.is_boolean()) return SettingValue{v.get<bool>()};
    }
    return std::nullopt;
}

std::string WithSlash(std::string url) {
    if (!url.empty() && url.back() != '/') url += '/';
    return url;
}

}  // namespace

Settings& Settings::Instance() {
    static Settings settings;
    return settings;
}

void Settings::Reset() {
    // Assigns to the one object in place, so references obtained from Instance() earlier stay
    // valid and see the defaults.
    Instance() = Settings{};
}

std::span<const SettingSpec> Settings::Table() {
    return kTable;
}

const SettingSpec* Settings::Find(std::string_view key) {
    for (const auto& entry : kTable)
        if (entry.key == key) return &entry;
    // The getters, Set and Load all depend on this null to tell an unknown key from a known one.
    return nullptr;
}

std::string Settings::DefaultPath() {
    // Relative XDG paths are to be ignored, as the base-directory rules say.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return std::string(config) + "/quorrel/settings.json";
    if (const char* home = std::getenv("HOME"); home && home[0])
        return std::string(home) + "/.config/quorrel/settings.json";
    // Load takes the empty path as "nothing to read", which is an error only when the file is
    // required.
    return "";
}

std::string Settings::Load(const std::string& requestedPath, bool required) {
    const std::string path = requestedPath.empty() ? DefaultPath() : requestedPath;
    // Logs the message and returns it, so the log and the caller get the same text.
    auto fail = [&](std::string message) {
        Log::Errorf("Settings: {}", message);
        return message;
    };
    if (path.empty()) {
        if (required) return fail("no settings file given and no home folder to look in");
        return "";
    }

    std::error_code ec;
    // The overload with an error code is used because the other one throws.
    auto status = fs::status(path, ec);
    if (!fs::exists(status)) {
        if (required) return fail(fmt::format("{}: settings file not found", path));
        return "";
    }
    if (fs::is_directory(status)) return fail(fmt::format("{}: is a folder, not a settings file", path));

    std::ifstream in(path, std::ios::binary);
    // errno has to be read at once, before another library call can change it.
    if (!in) return fail(fmt::format("{}: cannot read settings file: {}", path, std::strerror(errno)));
    std::stringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return fail(fmt::format("{}: cannot read settings file: {}", path, std::strerror(errno)));
    const std::string text = buffer.str();

    JsonTextError broken;
    auto parsed = ParseJsonText(text, broken, /*allowComments=*/true);
    if (!parsed) {
        // The byte counts the characters read, the offending one included.
        Position p = PositionOf(text, broken.byte > 0 ? broken.byte - 1 : 0);
        return fail(
            fmt::format("{}:{}:{}: malformed JSON: {}", path, p.line, p.column, ParseProblem(broken.reason)));
    }
    nlohmann::json doc = std::move(*parsed);
    // An array or a bare value is valid JSON too, so the shape is checked before the keys are
    // walked.
    if (!doc.is_object())
        return fail(
            fmt::format("{}:1:1: settings must be a JSON object of dotted keys, like "
                        "{{\"store.url\": \"http://...\"}}",
                        path));

    // Collects the values apart from values_, so that a wrong type in the last key leaves the
    // settings as they were.
    std::unordered_map<std::string, SettingValue> loaded;
    for (const auto& [key, value] : doc.items()) {
        const SettingSpec* entry = Find(key);
        if (!entry) {
            Log::Warningf("Settings: {}: unknown setting \"{}\" is ignored{}", Where(path, text, key), key,
                          value.is_object() ? "; settings are one flat object of dotted keys" : "");
            // An unknown key does not fail the load; the keys around it still count.
            continue;
        }
        auto typed = FromJson(value, entry->fallback);
        if (!typed) {
            std::string hint = value.is_object() ? "; settings are one flat object of dotted keys" : "";
            return fail(fmt::format("{}: \"{}\" must be {}{}", Where(path, text, key), key,
                                    TypeName(entry->fallback), hint));
        }
        loaded[key] = std::move(*typed);
    }
    // Merges rather than replaces: keys in the file overwrite earlier values, those from Set
    // included, and keys it does not mention keep what they had.
    for (auto& [key, value] : loaded) values_[key] = std::move(value);
    loadedPath_ = path;
    return "";
}

SettingValue Settings::Resolve(const SettingSpec& entry) const {
    if (auto it = values_.find(std::string(entry.key)); it != values_.end()) return it->second;
    if (auto* text = std::get_if<std::string>(&entry.fallback); text && text->starts_with(kStorePrefix))
        return StoreUrl() + text->substr(kStorePrefix.size());
    return entry.fallback;
}

namespace {
template <typename T>
T Typed(std::string_view key, const SettingSpec* entry, const SettingValue& value) {
    // For an unknown key the getters pass a null entry and a placeholder value, so this test has
    // to come before the value is looked at.
    if (!entry) {
        Log::Errorf("Settings: no setting named \"{}\"", key);
        return T{};
    }
    if (auto* v = std::get_if<T>(&value)) return *v;
    Log::Errorf("Settings: \"{}\" is {}, not read as another type", key, TypeName(entry->fallback));
    return T{};
}
}  // namespace

std::string Settings::GetString(std::string_view key) const {
    const SettingSpec* entry = Find(key);
    return Typed<std::string>(key, entry, entry ? Resolve(*entry) : SettingValue{});
}

double Settings::GetDouble(std::string_view key) const {
    const SettingSpec* entry = Find(key);
    return Typed<double>(key, entry, entry ? Resolve(*entry) : SettingValue{});
}

bool Settings::GetBool(std::string_view key) const {
    const SettingSpec* entry = Find(key);
    return Typed<bool>(key, entry, entry ? Resolve(*entry) : SettingValue{});
}

bool Settings::Set(std::string_view key, SettingValue value) {
    const SettingSpec* entry = Find(key);
    if (!entry) {
        Log::Errorf("Settings: no setting named \"{}\"", key);
        return false;
    }
    // Keeps values_ free of wrong types, as FromJson does for Load, so a getter that asks for the
    // table's type finds it.
    if (value.index() != entry->fallback.index()) {
        Log::Errorf("Settings: \"{}\" must be {}", key, TypeName(entry->fallback));
        return false;
    }
    values_[std::string(key)] = std::move(value);
    return true;
}

std::string Settings::StoreUrl() const {
    // Reads values_ directly instead of calling GetString, and an empty address counts as not set,
    // so a file can leave the key blank and still get the embedded store.
    if (auto it = values_.find("store.url"); it != values_.end())
        if (auto* url = std::get_if<std::string>(&it->second); url && !url->empty()) return WithSlash(*url);
    if (!embeddedStoreUrl_.empty()) return WithSlash(embeddedStoreUrl_);
    return std::string(kBuiltInStoreUrl);
}

}  // namespace engine
