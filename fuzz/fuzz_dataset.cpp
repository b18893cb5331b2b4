// A dataset pair: the first byte splits the input into the ".xml" and the ".dat".
#include "fuzz/FuzzSupport.h"
#include "platform/tracking/DataSetFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::size_t split = std::min<std::size_t>(data[0] * 16u, size - 1);
    auto xml = fuzzing::Text(data + 1, split);
    auto dat = fuzzing::Bytes(data + 1 + split, size - 1 - split);
    std::string error;
    platform::DecodeXml(xml, "fuzz.xml", error);
    platform::DecodeDat(dat, "fuzz.dat", error);
    // The pair as the app reads it from disk.
    auto xmlFile = fuzzing::InputFile("fuzz.xml", xml);
    fuzzing::InputFile("fuzz.dat", fuzzing::Text(data + 1 + split, size - 1 - split));
    platform::ReadDataSetPair(xmlFile, error);
    fuzzing::Forget();
    return 0;
}
