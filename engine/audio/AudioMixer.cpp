/*
 * Holds named decibel levels that can be changed at run time and put back to their defaults. Load
 * finds a JSON resource, has Parse check it and caches the mixer, so everyone who names the same
 * path shares one set of levels. The set of parameters is fixed at construction; after that only
 * their values change. The codec stores a mixer in scene files as its resource path.
 */
#include "engine/audio/AudioMixer.h"

#include <cmath>

#include "engine/log/Log.h"
#include "engine/scene/JsonText.h"
#include "engine/scene/SceneFile.h"
#include "engine/storage/Files.h"
#include "engine/storage/Resources.h"

namespace engine {
namespace {

// Owning pointers, unlike the clip cache: a mixer and the levels set on it survive until
// ClearCache even when nobody else holds it. std::less<> allows lookups by string_view without
// building a string.
std::map<std::string, std::shared_ptr<AudioMixer>, std::less<>>& MixerCache() {
    static std::map<std::string, std::shared_ptr<AudioMixer>, std::less<>> cache;
    return cache;
}

}  // namespace

// values_ is copied from defaults_, so the class must declare defaults_ before it.
AudioMixer::AudioMixer(std::string name, std::map<std::string, float> exposedDefaults)
    : name_(std::move(name)), defaults_(exposedDefaults.begin(), exposedDefaults.end()), values_(defaults_) {}

std::shared_ptr<AudioMixer> AudioMixer::Load(std::string_view resourcePath) {
    auto& cache = MixerCache();
    if (auto it = cache.find(resourcePath); it != cache.end()) return it->second;
    auto file = Resources::Find(resourcePath, {".json"});
    if (!file) {
        Log::Errorf("Audio mixer \"{}\" not found in the resources", resourcePath);
        return nullptr;
    }
    auto text = ReadFile(*file);
    if (!text) {
        Log::Errorf("Audio mixer {}: cannot be read", file->string());
        return nullptr;
    }
    std::string error;
    // The file path goes in as the name so that parse errors point at the file; the short name
    // replaces it after success.
    auto mixer = Parse(*text, file->string(), error);
    if (!mixer) {
        Log::Errorf("Audio mixer {}", error);
        return nullptr;
    }
    mixer->name_ = file->stem().string();
    mixer->resourcePath_ = std::string(resourcePath);
    // Only successes are cached, so a file that failed is tried again on the next call.
    cache.emplace(std::string(resourcePath), mixer);
    return mixer;
}

// Returns null and fills `error` on failure; logging is left to the caller.
std::shared_ptr<AudioMixer> AudioMixer::Parse(std::string_view text, std::string name, std::string& error) {
    JsonTextError broken;
    auto parsed = ParseJsonText(text, broken);
    if (!parsed) {
        error = name + ":" + DescribePosition(text, broken.byte) + ": broken JSON: " + broken.reason;
        return nullptr;
    }
    Json j = std::move(*parsed);
    // Anything but an object gets the end iterator, and the test below checks the type before it
    // looks at the iterator.
    auto exposed = j.is_object() ? j.find("exposed") : j.end();
    if (!j.is_object() || exposed == j.end() || !exposed->is_object()) {
        error = name + ": expected {\"exposed\": {\"Parameter\": dB, ...}}";
        return nullptr;
    }
    std::map<std::string, float> defaults;
    for (auto it = exposed->begin(); it != exposed->end(); ++it) {
        // The range is checked as a double, before narrowing to float. One bad parameter rejects
        // the whole mixer.
        if (!it->is_number() || std::fabs(it->get<double>()) > 1e6) {
            error = name + ": exposed parameter \"" + it.key() + "\" must be a number of decibels, found " +
                    JsonKind(*it);
            return nullptr;
        }
        defaults[it.key()] = it->get<float>();
    }
    return std::make_shared<AudioMixer>(std::move(name), std::move(defaults));
}

void AudioMixer::ClearCache() {
    // Mixers held elsewhere live on, but the next Load of their path makes a separate one with
    // default levels.
    MixerCache().clear();
}

// Unknown names are refused, not added, which keeps the keys of values_ equal to those of
// defaults_.
bool AudioMixer::SetFloat(std::string_view parameter, float dB) {
    auto it = values_.find(parameter);
    if (it == values_.end()) return false;
    // NaN or infinity leaves the old level in place.
    if (!std::isfinite(dB)) {
        Log::Warningf("Audio mixer {}: {} dB is not a level for \"{}\"", name_, dB, parameter);
        return false;
    }
    it->second = dB;
    return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& dB) const {
    auto it = values_.find(parameter);
    if (it == values_.end()) return false;
    dB = it->second;
    return true;
}

bool AudioMixer::ClearFloat(std::string_view parameter) {
    auto it = values_.find(parameter);
    if (it == values_.end()) return false;
    // This lookup cannot miss, as both maps hold the same keys.
    it->second = defaults_.find(parameter)->second;
    return true;
}

bool AudioMixer::IsExposed(std::string_view parameter) const {
    return values_.find(parameter) != values_.end();
}

std::vector<std::string> AudioMixer::exposedParameters() const {
    std::vector<std::string> out;
    for (auto& [k, v] : defaults_) out.push_back(k);
    return out;
}

bool Codec<std::shared_ptr<AudioMixer>>::Read(const Json& j, std::shared_ptr<AudioMixer>& v,
                                              LoadContext& ctx) {
    v.reset();
    // Null and "" both mean no mixer and are not errors.
    if (j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty())) return true;
    if (!j.is_string())
        return ctx.Fail(ctx.Where() + ": expected the resource path of an audio mixer, found " + JsonKind(j));
    const auto& path = j.get_ref<const std::string&>();
    v = AudioMixer::Load(path);
    if (!v) return ctx.Fail(ctx.Where() + ": no readable audio mixer \"" + path + "\" in the resources");
    return true;
}

Json Codec<std::shared_ptr<AudioMixer>>::Write(const std::shared_ptr<AudioMixer>& v) {
    // A mixer made by Parse alone has no resource path and is written as null.
    if (!v || v->resourcePath().empty()) return nullptr;
    return v->resourcePath();
}

}  // namespace engine
