#include "engine/audio/Microphone.h"

#include <algorithm>
#include <map>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

// A day of audio at 48 kHz is far beyond any recording the app makes; larger requests are refused.
constexpr long long kMaxSamples = 48000ll * 60 * 60;

std::map<Engine*, std::weak_ptr<Microphone>>& Services() {
    static std::map<Engine*, std::weak_ptr<Microphone>> services;
    return services;
}

}  // namespace

std::string CaptureBackend::defaultDevice() {
    auto all = devices();
    return all.empty() ? std::string() : all.front();
}

Microphone& Microphone::Of(Engine& engine) {
    auto& services = Services();
    if (auto it = services.find(&engine); it != services.end())
        if (auto service = it->second.lock()) return *service;
    std::erase_if(services, [](auto& entry) { return entry.second.expired(); });
    // The phase hook owns the microphone, so it goes away (and closes its device) with the engine.
    auto service = std::make_shared<Microphone>();
    engine.AddPhaseHook(Phase::Input, [service](Engine& e) { service->Pump(e.time().unscaledDeltaTime); });
    services[&engine] = service;
    return *service;
}

void Microphone::SetBackend(std::unique_ptr<CaptureBackend> backend) {
    if (recording_) {
        Log::Warningf("Microphone: {} went away while recording; the recording ends", device_);
        End();
    }
    backend_ = std::move(backend);
}

std::vector<std::string> Microphone::devices() {
    return backend_ ? backend_->devices() : std::vector<std::string>{};
}

std::string Microphone::defaultDevice() {
    return backend_ ? backend_->defaultDevice() : std::string();
}

std::shared_ptr<AudioClip> Microphone::Start(std::string_view device, bool loop, int lengthSeconds,
                                             int frequency) {
    if (recording_) End();
    if (lengthSeconds <= 0 || frequency <= 0 || (long long)lengthSeconds * frequency > kMaxSamples) {
        Log::Errorf("Microphone: cannot record {} s at {} Hz", lengthSeconds, frequency);
        return nullptr;
    }
    std::string name(device);
    if (name.empty()) name = defaultDevice();
    if (name.empty()) {
        Log::Error("Microphone: no microphone to record from");
        return nullptr;
    }
    auto all = devices();
    if (std::find(all.begin(), all.end(), name) == all.end()) {
        Log::Errorf("Microphone: there is no device \"{}\"", name);
        return nullptr;
    }
    if (!backend_->Open(name, frequency)) return nullptr;
    clip_ = AudioClip::Create("Microphone", lengthSeconds * frequency, 1, frequency);
    if (!clip_) {
        backend_->Close();
        return nullptr;
    }
    device_ = name;
    loop_ = loop;
    position_ = 0;
    recording_ = true;
    heard_.clear();
    return clip_;
}

bool Microphone::Matches(std::string_view device) const {
    return device.empty() || device == device_;
}

bool Microphone::IsRecording(std::string_view device) const {
    return recording_ && Matches(device);
}

int Microphone::GetPosition(std::string_view device) const {
    return recording_ && Matches(device) ? position_ : 0;
}

void Microphone::End(std::string_view device) {
    if (!recording_ || !Matches(device)) return;
    recording_ = false;
    position_ = 0;
    if (backend_) backend_->Close();
    clip_.reset();  // the clip stays with whoever holds it, as recorded
}

void Microphone::Pump(float seconds) {
    if (!recording_ || !backend_) return;
    heard_.clear();
    backend_->Read(seconds, heard_);
    auto& samples = clip_->samples;
    const int length = int(samples.size());
    std::size_t next = 0;
    while (next < heard_.size()) {
        int room = length - position_;
        int n = int(std::min<std::size_t>(std::size_t(room), heard_.size() - next));
        std::copy_n(heard_.begin() + std::ptrdiff_t(next), n, samples.begin() + position_);
        next += std::size_t(n);
        position_ += n;
        if (position_ < length) break;
        if (!loop_) {
            End();
            return;
        }
        position_ = 0;
    }
}

}  // namespace engine
