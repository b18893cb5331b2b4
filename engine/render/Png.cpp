/*
 * Encodes RGBA pixels to PNG bytes in memory with libpng, reads PNG files back as RGBA, and runs a
 * worker thread that stores pictures in the order they were queued. EncodePng does the encoding
 * for both WritePng and the worker's Loop, which differ in where they run and how failures reach
 * the log. Write adds a job under the mutex, Loop takes it, encodes and writes it unlocked, then
 * records any failure for Flush or ReportErrors to log.
 */
#include "engine/render/Png.h"

#include <png.h>
#include <zlib.h>

#include <optional>

#include "engine/log/Log.h"
#include "engine/storage/Files.h"

namespace engine {

namespace {
struct PngOut {
    std::vector<std::uint8_t>* bytes;
};

void WriteBytes(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<PngOut*>(png_get_io_ptr(png));
    out->bytes->insert(out->bytes->end(), data, data + size);
}

void Flush(png_structp) {}
}  // namespace

bool EncodePng(const ImageRGBA& image, std::vector<std::uint8_t>& png, std::string& error, bool keepAlpha) {
    png.clear();
    // The sizes are widened to size_t before multiplying so a large picture cannot overflow int. A
    // 2x2 picture needs 16 bytes; extra bytes are accepted and ignored.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < std::size_t(image.width) * std::size_t(image.height) * 4) {
        error = "the picture is empty or smaller than its size";
        return false;
    }
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = writer ? png_create_info_struct(writer) : nullptr;
    if (!info) {
        png_destroy_write_struct(&writer, nullptr);
        error = "out of memory";
        return false;
    }
    // Declared before setjmp so that a jump back does not skip its destructor.
    std::vector<std::uint8_t> row;
    // libpng reports errors by jumping back here, which makes setjmp return non-zero; without this
    // there would be no valid place to land.
    if (setjmp(png_jmpbuf(writer))) {
        png_destroy_write_struct(&writer, &info);
        error = "the PNG encoder failed";
        return false;
    }
    PngOut out{&png};
    // One byte per pixel is only a first guess to save regrowth; WriteBytes still grows the vector
    // when more is needed.
    png.reserve(std::size_t(image.width) * image.height);
    png_set_write_fn(writer, &out, WriteBytes, Flush);
    png_set_IHDR(writer, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 keepAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(writer, 1);
    // Run-length matching is quick, and the Sub filter below feeds it: a flat area becomes a run
    // of zeros, since each byte is stored as its difference from the pixel to the left.
    png_set_compression_strategy(writer, Z_RLE);
    png_set_filter(writer, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(writer, info);
    const std::size_t stride = std::size_t(image.width) * 4;
    if (!keepAlpha) row.resize(std::size_t(image.width) * 3);
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* src = image.pixels.data() + stride * y;
        if (keepAlpha) {
            png_write_row(writer, const_cast<png_bytep>(src));
            continue;
        }
        // Drops every fourth byte: two pixels take 8 bytes in src and 6 in row.
        for (int x = 0; x < image.width; ++x) {
            row[x * 3] = src[x * 4];
            row[x * 3 + 1] = src[x * 4 + 1];
            row[x * 3 + 2] = src[x * 4 + 2];
        }
        png_write_row(writer, row.data());
    }
    png_write_end(writer, nullptr);
    png_destroy_write_struct(&writer, &info);
    return true;
}

bool WritePng(const std::filesystem::path& file, const ImageRGBA& image) {
    std::vector<std::uint8_t> png;
    std::string error;
    if (!EncodePng(image, png, error)) {
        Log::Errorf("Cannot write the picture {}: {}", file.string(), error);
        return false;
    }
    return WriteFileAtomic(file, std::span(reinterpret_cast<const std::byte*>(png.data()), png.size()));
}

std::optional<ImageRGBA> ReadPng(const std::filesystem::path& file) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, file.c_str())) {
        Log::Errorf("Cannot read the picture {}: {}", file.string(), png.message);
        return std::nullopt;
    }
    // Set between the begin and finish calls so libpng converts grey, palette or RGB files to four
    // 8-bit channels. PNG_IMAGE_SIZE depends on it: a 3x2 picture then takes 24 bytes.
    png.format = PNG_FORMAT_RGBA;
    ImageRGBA image;
    image.width = int(png.width);
    image.height = int(png.height);
    image.pixels.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        Log::Errorf("Cannot read the picture {}: {}", file.string(), png.message);
        png_image_free(&png);
        return std::nullopt;
    }
    return image;
}

// thread_ is the last member, so the mutex, queue and flags exist before Loop starts using them.
PngWriter::PngWriter() : thread_([this] { Loop(); }) {}

// Loop returns only once the queue is empty, so the join also waits for pictures still queued.
// Call Flush first if their failures should reach the log.
PngWriter::~PngWriter() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void PngWriter::Write(std::filesystem::path file, ImageRGBA image) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(Job{std::move(file), std::move(image)});
    }
    wake_.notify_one();
}

bool PngWriter::Flush() {
    {
        std::unique_lock lock(mutex_);
        // An empty queue is not enough: Loop pops a job before encoding it, and busy_ covers that
        // gap.
        idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
    }
    return ReportErrors();
}

bool PngWriter::ReportErrors() {
    std::vector<std::string> errors;
    {
        std::lock_guard lock(mutex_);
        // Swapping takes the messages out, so each is logged once and the worker is not held up
        // while logging.
        errors.swap(errors_);
    }
    for (const auto& e : errors) Log::Errorf("{}", e);
    return errors.empty();
}

void PngWriter::Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // quitting, with everything written
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        // Unlocked during the slow work so Write can queue more pictures meanwhile.
        lock.unlock();
        std::vector<std::uint8_t> png;
        std::string error;
        AtomicFileWriter out;
        // Stops at the first step that fails, so error holds that step's reason.
        bool ok = EncodePng(job.image, png, error) && out.Open(job.file, error) &&
                  out.Write(png.data(), png.size(), error) && out.Commit(error);
        if (!ok) error = "Cannot write the picture " + job.file.string() + ": " + error;
        lock.lock();
        if (!ok) errors_.push_back(std::move(error));
        busy_ = false;
        if (jobs_.empty()) idle_.notify_all();
    }
}

}  // namespace engine
