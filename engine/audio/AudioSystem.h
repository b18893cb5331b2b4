#pragma once
// The null output device: in the engine's animate phase it advances every enabled source by the
// frame's unscaled time (unless AudioListener::pause is set).
namespace engine {

class Engine;
class AudioSource;

class AudioSystem {
  public:
    // Installs the device on `engine`; calling it again does nothing. Sources attach it themselves
    // when they are enabled, so calling it is only needed to have it before any source exists.
    static void Attach(Engine& engine);

    // Used by AudioSource when it is enabled and disabled.
    static void Add(Engine& engine, AudioSource& source);
    static void Remove(Engine& engine, AudioSource& source);
};

}  // namespace engine
