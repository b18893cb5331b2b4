#include "engine/audio/FileMicrophone.h"

#include <cmath>

#include "engine/log/Log.h"

namespace engine {

void FileMicrophone::Hear(std::shared_ptr<AudioClip> heard) {
    heard_ = std::move(heard);
    elapsed_ = 0;
    delivered_ = 0;
}

bool FileMicrophone::Open(const std::string& device, int frequency) {
    if (device != kDeviceName || frequency <= 0) {
        Log::Errorf("File microphone: cannot open \"{}\" at {} Hz", device, frequency);
        return false;
    }
    open_ = true;
    frequency_ = frequency;
    elapsed_ = 0;
    delivered_ = 0;
    return true;
}

void FileMicrophone::Read(float seconds, std::vector<float>& out) {
    if (!open_ || !(seconds > 0)) return;
    elapsed_ += seconds;
    // Whole samples due by now; counting from the start keeps the pace exact over any frame times.
    const long long due = (long long)std::floor(elapsed_ * frequency_ + 1e-6);
    const int cc = heard_ ? heard_->channels : 1;
    const int length = heard_ ? heard_->samplesCount() : 0;
    const double step = heard_ ? double(heard_->frequency) / frequency_ : 0;
    for (; delivered_ < due; ++delivered_) {
        float value = 0;
        const double pos = double(delivered_) * step;
        const long long i0 = (long long)pos;
        if (heard_ && i0 < length) {
            const float frac = float(pos - double(i0));
            const long long i1 = i0 + 1 < length ? i0 + 1 : i0;
            for (int c = 0; c < cc; ++c) {
                float a = heard_->samples[std::size_t(i0 * cc + c)];
                float b = heard_->samples[std::size_t(i1 * cc + c)];
                value += a + (b - a) * frac;
            }
            value /= float(cc);
        }
        out.push_back(value);
    }
}

}  // namespace engine
