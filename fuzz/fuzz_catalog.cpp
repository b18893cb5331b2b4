// A content host's catalog.
#include "fuzz/FuzzSupport.h"
#include "platform/content/Catalog.h"

// Parses the input as catalog text; result and error are dropped, since only a crash matters.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    platform::Catalog::Parse(fuzzing::Text(data, size), "catalog.json", error);
    fuzzing::Forget();
    return 0;
}
