#pragma once
// A microphone that hears a sound file: deterministic, for tests and the terminal front end. Once a
// recording opens it, each frame delivers the frame's (unscaled) time worth of the file, mixed down to
// mono and resampled to the recording's rate; after the file's end it hears silence. Hear() changes
// the file from now on (a recording in progress goes on with the new file from its start).
#include <memory>
#include <string>

#include "engine/audio/Microphone.h"

namespace engine {

class FileMicrophone : public CaptureBackend {
  public:
    static constexpr const char* kDeviceName = "File microphone";

    explicit FileMicrophone(std::shared_ptr<AudioClip> heard = nullptr) : heard_(std::move(heard)) {}
    void Hear(std::shared_ptr<AudioClip> heard);

    std::vector<std::string> devices() override { return {kDeviceName}; }
    bool Open(const std::string& device, int frequency) override;
    void Read(float seconds, std::vector<float>& out) override;
    void Close() override { open_ = false; }

  private:
    std::shared_ptr<AudioClip> heard_;
    bool open_ = false;
    int frequency_ = 0;
    double elapsed_ = 0;       // seconds heard since the file (re)started
    long long delivered_ = 0;  // samples handed out since then
};

}  // namespace engine
