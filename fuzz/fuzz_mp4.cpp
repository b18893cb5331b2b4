// The MP4 box walk that finds a video's length.
#include <sstream>

#include "fuzz/FuzzSupport.h"
#include "platform/content/ContentAssets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(fuzzing::Text(data, size)));
    platform::ReadMp4Duration(in, size);
    return 0;
}
