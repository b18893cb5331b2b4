#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"

namespace engine {
namespace {

struct Device {
    std::vector<Ref<AudioSource>> sources;
    std::shared_ptr<AudioOutput> output;
    std::vector<AudioSource*> live;  // reused each frame

    void Step(Engine& engine) {
        if (!AudioListener::pause) {
            float dt = engine.time().unscaledDeltaTime;
            // A source may stop or disable others while it advances.
            auto current = sources;
            for (auto& s : current)
                if (AudioSource* source = s.get()) source->Advance(dt);
        }
        std::erase_if(sources, [](const Ref<AudioSource>& s) { return !s; });
        if (!output) return;
        live.clear();
        for (auto& s : sources)
            if (AudioSource* source = s.get()) live.push_back(source);
        output->Update(live, AudioListener::pause);
    }
};

// The engine's phase hook owns the device, so it goes away with the engine; this only finds it.
std::map<Engine*, std::weak_ptr<Device>>& Devices() {
    static std::map<Engine*, std::weak_ptr<Device>> devices;
    return devices;
}

std::shared_ptr<Device> DeviceOf(Engine& engine) {
    auto& devices = Devices();
    if (auto it = devices.find(&engine); it != devices.end())
        if (auto device = it->second.lock()) return device;
    std::erase_if(devices, [](auto& entry) { return entry.second.expired(); });
    auto device = std::make_shared<Device>();
    engine.AddPhaseHook(Phase::Animate, [device](Engine& e) { device->Step(e); });
    devices[&engine] = device;
    return device;
}

}  // namespace

void AudioSystem::Attach(Engine& engine) {
    DeviceOf(engine);
}

void AudioSystem::SetOutput(Engine& engine, std::shared_ptr<AudioOutput> output) {
    DeviceOf(engine)->output = std::move(output);
}

AudioOutput* AudioSystem::output(Engine& engine) {
    return DeviceOf(engine)->output.get();
}

void AudioSystem::Add(Engine& engine, AudioSource& source) {
    auto device = DeviceOf(engine);
    for (auto& s : device->sources)
        if (s.get() == &source) return;
    device->sources.emplace_back(&source);
}

void AudioSystem::Remove(Engine& engine, AudioSource& source) {
    auto device = DeviceOf(engine);
    std::erase_if(device->sources, [&](const Ref<AudioSource>& s) { return !s || s.get() == &source; });
}

}  // namespace engine
