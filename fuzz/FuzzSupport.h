#pragma once
// What the harnesses share. Each harness is one reader of outside input fed arbitrary bytes; libFuzzer
// (or the replay program, in the test suite) calls LLVMFuzzerTestOneInput once per input.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "engine/log/Log.h"
#include "engine/storage/Files.h"

namespace fuzzing {

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}
inline std::span<const std::byte> Bytes(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const std::byte*>(data), size};
}

// Readers that take a path get the input as a file in a folder of this process's own, removed again
// when the process ends so that replays in the test suite leave nothing behind.
inline std::filesystem::path InputFile(std::string_view name, std::string_view contents) {
    struct Folder {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("quorrel-fuzz-" + std::to_string(::getpid()));
        Folder() { std::filesystem::create_directories(path); }
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder;
    auto file = folder.path / name;
    engine::WriteFileAtomic(file, contents);
    return file;
}

// The log keeps recent messages in memory; drop them so that long runs do not grow.
inline void Forget() {
    engine::Log::ClearRecent();
}

}  // namespace fuzzing
