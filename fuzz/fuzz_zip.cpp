// A content bundle: opened as a zip and every entry read.
#include "fuzz/FuzzSupport.h"
#include "platform/content/ZipBundle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto file = fuzzing::InputFile("bundle.zip", fuzzing::Text(data, size));
    std::string error;
    if (auto zip = platform::ZipBundle::Open(file, error))
        for (const auto& entry : zip->Entries()) zip->Read(entry, error);
    fuzzing::Forget();
    return 0;
}
