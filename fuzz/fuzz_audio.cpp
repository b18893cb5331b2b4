// Sound files (WAV, OGG, FLAC, MP3) decoded from memory, as quiz sounds and pack clips are.
#include "engine/audio/AudioClip.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::DecodeAudioClip(fuzzing::Bytes(data, size), "fuzz");
    fuzzing::Forget();
    return 0;
}
