#pragma once
// An audio mixer asset: named parameters in decibels that the app may change at run time ("exposed").
// A mixer is a resource JSON file, "Audio/MainMixer" → resources/Audio/MainMixer.json:
//   {"exposed": {"MasterVolume": 0, "MusicVolume": 0, "SFXVolume": 0}}
// where each value is the parameter's default. One resource path is one shared instance for the whole
// run, so a volume set in one scene still holds in the next.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/Codec.h"

namespace engine {

class AudioMixer {
  public:
    AudioMixer(std::string name, std::map<std::string, float> exposedDefaults);

    // Null (logged) when the resource is missing or malformed; failures are not cached.
    static std::shared_ptr<AudioMixer> Load(std::string_view resourcePath);
    // Parses a mixer file's text; null with `error` set ("file:line:col: ...") when it is not one.
    static std::shared_ptr<AudioMixer> Parse(std::string_view text, std::string name, std::string& error);
    // Forgets every loaded mixer (tests; a later Load reads the file again).
    static void ClearCache();

    // False, with no effect, for a parameter that is not exposed (or a value that is not a number).
    bool SetFloat(std::string_view parameter, float dB);
    bool GetFloat(std::string_view parameter, float& dB) const;
    // Back to the default from the asset.
    bool ClearFloat(std::string_view parameter);
    bool IsExposed(std::string_view parameter) const;
    std::vector<std::string> exposedParameters() const;

    const std::string& name() const { return name_; }
    const std::string& resourcePath() const { return resourcePath_; }

  private:
    std::string name_;
    std::string resourcePath_;
    std::map<std::string, float, std::less<>> defaults_;
    std::map<std::string, float, std::less<>> values_;
};

// Scene files: a resource path ("Audio/MainMixer"), or null / "" for none.
template <>
struct Codec<std::shared_ptr<AudioMixer>> {
    static bool Read(const Json& j, std::shared_ptr<AudioMixer>& v, LoadContext& ctx);
    static Json Write(const std::shared_ptr<AudioMixer>& v);
};

}  // namespace engine
