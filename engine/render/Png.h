#pragma once
// PNG encoding of screen pictures, and a writer that encodes and stores them off the main thread so a
// capture does not hold up the frames after it.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/ModelData.h"

namespace engine {

// RGBA pictures as 8-bit RGBA PNGs (RGB when `keepAlpha` is off). Fast compression: captures are many,
// and their size matters less than the frames they would cost.
bool EncodePng(const ImageRGBA& image, std::vector<std::uint8_t>& png, std::string& error,
               bool keepAlpha = false);
// Encodes and writes the file atomically; false (logged) on failure.
bool WritePng(const std::filesystem::path& file, const ImageRGBA& image);
// nullopt (logged) when the file cannot be read as a PNG.
std::optional<ImageRGBA> ReadPng(const std::filesystem::path& file);

class PngWriter {
  public:
    PngWriter();
    ~PngWriter();  // finishes every picture handed over
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    // Takes the picture and writes it to `file` (atomically) on the writer's thread.
    void Write(std::filesystem::path file, ImageRGBA image);
    // Waits until every picture handed over is written, then logs the failures (main thread).
    // False when any picture could not be written.
    bool Flush();
    // Logs the failures so far (the log belongs to the main thread); false when there were any.
    bool ReportErrors();

  private:
    struct Job {
        std::filesystem::path file;
        ImageRGBA image;
    };
    void Loop();

    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool quit_ = false;
    std::vector<std::string> errors_;
    std::thread thread_;
};

}  // namespace engine
