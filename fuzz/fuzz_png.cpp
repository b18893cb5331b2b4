// PNG pictures: content-pack textures, quiz pictures and dataset reference images.
#include "fuzz/FuzzSupport.h"
#include "platform/content/ContentAssets.h"
#include "platform/tracking/DataSetFile.h"
#include "quiz/trivia/PictureDecoder.h"

// Gives the same bytes to two picture decoders and to the reader that takes just the size. Their
// results are ignored: rejecting the input is fine, crashing on it is not.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto bytes = fuzzing::Bytes(data, size);
    std::string error;
    platform::DecodePng(bytes, "fuzz.png", error);
    Zelvora::DecodePicture(bytes, "fuzz.png", error);
    int width = 0, height = 0;
    platform::ReadPngSize(bytes, width, height);
    fuzzing::Forget();
    return 0;
}
