// The settings file.
#include "engine/config/Settings.h"
#include "fuzz/FuzzSupport.h"

// Resets the settings before and after loading the input as a file, so one input's values cannot
// reach the next.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto file = fuzzing::InputFile("settings.json", fuzzing::Text(data, size));
    engine::Settings::Reset();
    engine::Settings::Instance().Load(file.string(), true);
    engine::Settings::Reset();
    fuzzing::Forget();
    return 0;
}
