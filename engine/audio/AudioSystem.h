#pragma once
// The engine's audio device. In the animate phase it advances every enabled source by the frame's
// unscaled time (unless AudioListener::pause is set): this bookkeeping is the engine's view of time,
// whether or not anything sounds. With no output set that is all it does (the null device); an output
// set with SetOutput (the SDL device in platform/audio) is then handed every enabled source to sound.
#include <memory>
#include <span>

namespace engine {

class Engine;
class AudioSource;

// A device that makes the sources heard. Update runs on the main thread once a frame, after the
// sources have advanced.
class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    virtual void Update(std::span<AudioSource* const> sources, bool paused) = 0;
};

class AudioSystem {
  public:
    // Installs the device on `engine`; calling it again does nothing. Sources attach it themselves
    // when they are enabled, so calling it is only needed to have it before any source exists.
    static void Attach(Engine& engine);
    // Sounds the sources through `output` from the next frame on; null goes back to the null device.
    static void SetOutput(Engine& engine, std::shared_ptr<AudioOutput> output);
    static AudioOutput* output(Engine& engine);

    // Used by AudioSource when it is enabled and disabled.
    static void Add(Engine& engine, AudioSource& source);
    static void Remove(Engine& engine, AudioSource& source);
};

}  // namespace engine
