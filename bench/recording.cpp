// What a user waits for when a voice message or a photo is saved, beside the common library doing the
// same job in the same run:
// - a 10-minute, 44.1 kHz mono recording written as a 16-bit WAV file by the app's writer (one
//   atomic, synced write) against libsndfile writing the same samples as 16-bit PCM;
// - a 1080x1920 screen picture encoded as PNG by the app against libpng with its defaults (zlib level
//   6, adaptive filters), both as 8-bit RGB; "kB" is the size of the result.
#include <benchmark/benchmark.h>
#include <png.h>
#include <sndfile.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <vector>

#include "engine/render/Png.h"
#include "recording/SaveAudioClip.h"

namespace {
namespace fs = std::filesystem;

fs::path Folder() {
    static fs::path dir = [] {
        std::string name = (fs::temp_directory_path() / "quorrel-bench-rec-XXXXXX").string();
        if (!::mkdtemp(name.data())) std::abort();
        return fs::path(name);
    }();
    return dir;
}

const std::shared_ptr<engine::AudioClip>& TenMinutes() {
    static std::shared_ptr<engine::AudioClip> clip = [] {
        auto c = engine::AudioClip::Create("ten minutes", 44100 * 600, 1, 44100);
        std::mt19937 noise(7);
        std::uniform_real_distribution<float> hiss(-0.02f, 0.02f);
        for (std::size_t i = 0; i < c->samples.size(); ++i)
            c->samples[i] = 0.4f * float(std::sin(double(i) * 0.031)) + hiss(noise);
        return c;
    }();
    return clip;
}

void BM_WavWrite10Minutes_App(benchmark::State& state) {
    const auto& clip = TenMinutes();
    const std::string file = (Folder() / "app.wav").string();
    for (auto _ : state) benchmark::DoNotOptimize(SaveAudioClip::Save(file, clip.get()));
    state.counters["MB"] = double(fs::file_size(file)) / 1e6;
}
BENCHMARK(BM_WavWrite10Minutes_App)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WavWrite10Minutes_Libsndfile(benchmark::State& state) {
    const auto& clip = TenMinutes();
    const std::string file = (Folder() / "sndfile.wav").string();
    for (auto _ : state) {
        SF_INFO info{};
        info.samplerate = clip->frequency;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
        sf_writef_float(f, clip->samples.data(), sf_count_t(clip->samplesCount()));
        sf_close(f);
    }
    state.counters["MB"] = double(fs::file_size(file)) / 1e6;
}
BENCHMARK(BM_WavWrite10Minutes_Libsndfile)->Unit(benchmark::kMillisecond)->UseRealTime();

// A screen of the AR view: smooth camera-like shading with sensor noise and a flat interface band.
const engine::ImageRGBA& Screen() {
    static engine::ImageRGBA image = [] {
        engine::ImageRGBA im;
        im.width = 1080;
        im.height = 1920;
        im.pixels.resize(std::size_t(im.width) * std::size_t(im.height) * 4);
        std::mt19937 noise(3);
        std::uniform_int_distribution<int> grain(-3, 3);
        for (int y = 0; y < im.height; ++y)
            for (int x = 0; x < im.width; ++x) {
                std::uint8_t* p = &im.pixels[(std::size_t(y) * std::size_t(im.width) + std::size_t(x)) * 4];
                const bool band = y > 1700;
                for (int c = 0; c < 3; ++c)
                    p[c] = band ? std::uint8_t(40 + c * 30)
                                : std::uint8_t(
                                      std::clamp(60 + (x * (c + 1)) / 12 + y / 16 + grain(noise), 0, 255));
                p[3] = 255;
            }
        return im;
    }();
    return image;
}

void BM_Png1080x1920_App(benchmark::State& state) {
    std::vector<std::uint8_t> png;
    std::string error;
    for (auto _ : state) {
        engine::EncodePng(Screen(), png, error);
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["kB"] = double(png.size()) / 1024.0;
}
BENCHMARK(BM_Png1080x1920_App)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Png1080x1920_LibpngDefaults(benchmark::State& state) {
    const engine::ImageRGBA& image = Screen();
    std::vector<std::uint8_t> rgb(std::size_t(image.width) * std::size_t(image.height) * 3);
    std::vector<std::uint8_t> png;
    for (auto _ : state) {
        for (std::size_t i = 0, j = 0; i < image.pixels.size(); i += 4, j += 3)
            std::copy_n(&image.pixels[i], 3, &rgb[j]);
        png.clear();
        png_structp w = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(w);
        png_set_write_fn(
            w, &png,
            [](png_structp p, png_bytep data, png_size_t n) {
                auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
                out->insert(out->end(), data, data + n);
            },
            nullptr);
        png_set_IHDR(w, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(w, info);
        for (int y = 0; y < image.height; ++y)
            png_write_row(w, &rgb[std::size_t(y) * std::size_t(image.width) * 3]);
        png_write_end(w, nullptr);
        png_destroy_write_struct(&w, &info);
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["kB"] = double(png.size()) / 1024.0;
}
BENCHMARK(BM_Png1080x1920_LibpngDefaults)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
