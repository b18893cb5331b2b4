/*
 * Turns encoded pictures into 8-bit BGR images and 8-bit images back into PNG or JPEG bytes.
 * DecodeImage picks a decoder from the leading bytes, and ReadImageFile wraps it for a path.
 * WriteImageFile picks an encoder from the extension and stores its result. The helpers for each
 * format put a text in `problem` and return false, and the public functions hand that text to the
 * caller's optional `error`. `error` is written only on failure, so the returned image, byte
 * vector or bool is what tells success.
 */
#include "platform/tracking/vision/ImageCodec.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <fmt/format.h>
#include <jpeglib.h>
#include <png.h>
#include <webp/decode.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <opencv2/imgproc.hpp>

#include "engine/storage/Files.h"

namespace platform::vision {
namespace {

// Callers may pass null when they don't want the text.
void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// The sides are tested before the product, and both are long long, so the multiplication cannot
// overflow. The area limit is the tighter one for large pictures: 8192 x 6144 is exactly
// 50,331,648 pixels and passes, while 16384 x 16384 passes on its sides and fails on its area.
bool SizeIsSane(long long width, long long height, std::string& problem) {
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
        width * height > kMaxImagePixels) {
        problem = fmt::format(
            "a picture of {} x {} pixels is larger than this app reads ({} a side, {} "
            "megapixels in all)",
            width, height, kMaxImageSide, kMaxImagePixels / (1024 * 1024));
        return false;
    }
    return true;
}

bool IsPng(std::span<const std::byte> bytes) {
    return bytes.size() >= 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) == 0;
}

// A RIFF container has its four-byte size at offset 4, so the format name is looked for at offset
// 8. Other RIFF files fail on that second comparison.
bool IsWebp(std::span<const std::byte> bytes) {
    return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
           std::memcmp(bytes.data() + 8, "WEBP", 4) == 0;
}

// Photographs and illustrations that come as WebP (desktop backgrounds, for the evaluation's card art).
bool DecodeWebp(std::span<const std::byte> bytes, cv::Mat& out, std::string& problem) {
    // Only the header is read by WebPGetInfo, so the size limits are applied before the pixel
    // buffer exists.
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    int width = 0, height = 0;
    if (!WebPGetInfo(data, bytes.size(), &width, &height)) {
        problem = "a damaged WebP picture";
        return false;
    }
    if (!SizeIsSane(width, height, problem)) return false;
    // A newly created Mat is continuous, so total() * elemSize() is its whole size in bytes, the
    // bound the decoder is given for its writes.
    out.create(height, width, CV_8UC3);
    if (!WebPDecodeBGRInto(data, bytes.size(), out.data, out.total() * out.elemSize(), int(out.step))) {
        out.release();
        problem = "a damaged WebP picture";
        return false;
    }
    return true;
}

bool IsJpeg(std::span<const std::byte> bytes) {
    return bytes.size() >= 3 && bytes[0] == std::byte{0xFF} && bytes[1] == std::byte{0xD8} &&
           bytes[2] == std::byte{0xFF};
}

// Reads in libpng's two steps: the first parses the header, the second decodes the pixels. The
// size checks sit between them, before `decoded` is allocated. `problem` must come in empty,
// because the code below uses that to tell which check failed.
bool DecodePng(std::span<const std::byte> bytes, cv::Mat& out, std::string& problem) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        problem = fmt::format("not a readable PNG: {}", image.message);
        png_image_free(&image);
        return false;
    }
    // Each row is at least its packed bits plus one filter byte. For 8000 x 6000 that is (1000 +
    // 1) * 6000 = 6,006,000 bytes, and divided by 1100 it gives 5460, so a file shorter than 5460
    // bytes is refused.
    const long long w = image.width, h = image.height;
    // Deflate packs at most about 1032 bytes into one; a row of 1-bit pixels is the smallest a PNG has.
    const long long rawAtLeast = h * ((w + 7) / 8 + 1);
    if (!SizeIsSane(w, h, problem) || rawAtLeast / 1100 > static_cast<long long>(bytes.size())) {
        if (problem.empty())
            problem =
                fmt::format("a PNG of {} bytes cannot hold the {} x {} pixels it claims", bytes.size(), w, h);
        png_image_free(&image);
        return false;
    }
    // As a camera image: colour without its alpha channel (which is dropped, not blended).
    const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // Setting the format makes libpng convert grey, palette and 16-bit pictures to this 8-bit
    // layout. Alpha is requested when present because libpng would otherwise composite the colours
    // while removing it.
    image.format = alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    cv::Mat decoded(int(h), int(w), alpha ? CV_8UC4 : CV_8UC3);
    if (!png_image_finish_read(&image, nullptr, decoded.data, static_cast<png_int_32>(decoded.step[0]),
                               nullptr)) {
        problem = fmt::format("a broken PNG: {}", image.message);
        png_image_free(&image);
        return false;
    }
    if (alpha)
        cv::cvtColor(decoded, out, cv::COLOR_BGRA2BGR);
    else
        out = decoded;
    return true;
}

// `manager` must stay the first member: libjpeg hands back only a pointer to it, and OnJpegError
// casts that pointer to the whole struct.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
};

// libjpeg requires that its error_exit handler does not return. The text is formatted first, then
// control jumps to the setjmp of the DecodeJpeg or EncodeJpegInto call that owns this struct.
void OnJpegError(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void OnJpegMessage(j_common_ptr, int) {}  // warnings (a truncated scan is filled in) are not errors

// `out` lives in the caller's frame, so nothing here is left half-made by the long jump of an error.
bool DecodeJpeg(std::span<const std::byte> bytes, cv::Mat& out, std::string& problem) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnJpegError;
    errors.manager.emit_message = OnJpegMessage;
    // setjmp returns 0 when first called and 1 when OnJpegError jumps here, so this block runs
    // only after a libjpeg error. It has to be set before the first libjpeg call that can fail.
    if (setjmp(errors.jump)) {
        problem = fmt::format("not a readable JPEG: {}", errors.message);
        jpeg_destroy_decompress(&info);
        out.release();
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (!SizeIsSane(info.image_width, info.image_height, problem)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Set after jpeg_read_header, which fills in a default, and before jpeg_start_decompress,
    // which fixes the conversion. Grey pictures also come out as three channels this way.
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    out.create(int(info.output_height), int(info.output_width), CV_8UC3);
    // jpeg_read_scanlines advances output_scanline itself, so the row pointer moves down the image
    // with each pass.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.ptr<unsigned char>(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// The layout the encoders take: 8-bit grey, BGR or BGRA; anything else is refused.
bool Encodable(const cv::Mat& image, std::string& problem) {
    if (image.empty() || image.depth() != CV_8U ||
        (image.channels() != 1 && image.channels() != 3 && image.channels() != 4)) {
        problem = "only 8-bit grey, BGR or BGRA pictures are written";
        return false;
    }
    return SizeIsSane(image.cols, image.rows, problem);
}

// Compresses into a buffer that libjpeg allocates and this function must free, then copies it to
// `out`. The image has to have passed Encodable, since any channel count other than 1 or 3 is
// treated as four bytes per pixel.
bool EncodeJpegInto(const cv::Mat& image, int quality, std::vector<std::byte>& out, std::string& problem) {
    jpeg_compress_struct info;
    JpegErrors errors;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnJpegError;
    errors.manager.emit_message = OnJpegMessage;
    if (setjmp(errors.jump)) {
        problem = fmt::format("the JPEG could not be written: {}", errors.message);
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(image.cols);
    info.image_height = JDIMENSION(image.rows);
    info.input_components = image.channels();
    // BGRX skips the fourth byte, so alpha is not stored in a JPEG.
    info.in_color_space = image.channels() == 1   ? JCS_GRAYSCALE
                          : image.channels() == 3 ? JCS_EXT_BGR
                                                  : JCS_EXT_BGRX;
    // The defaults depend on in_color_space, so they come after it, and they would overwrite a
    // quality set earlier.
    jpeg_set_defaults(&info);
    // A quality of 0 becomes 1 and 150 becomes 100. TRUE keeps the quantisation tables within the
    // baseline JPEG range.
    jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(image.ptr<unsigned char>(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // `buffer` and `size` describe the complete picture only once jpeg_finish_compress has flushed
    // the output.
    out.assign(reinterpret_cast<const std::byte*>(buffer), reinterpret_cast<const std::byte*>(buffer) + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return true;
}

// "Card.JPG" gives ".jpg". The cast to unsigned char is needed because std::tolower is undefined
// for negative values, which non-ASCII bytes can be.
std::string LowerExtension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

}  // namespace

cv::Mat DecodeImage(std::span<const std::byte> bytes, std::string* error) {
    cv::Mat out;
    std::string problem;
    bool ok = false;
    if (IsPng(bytes))
        ok = DecodePng(bytes, out, problem);
    else if (IsJpeg(bytes))
        ok = DecodeJpeg(bytes, out, problem);
    else if (IsWebp(bytes))
        ok = DecodeWebp(bytes, out, problem);
    else
        problem = "neither a PNG, a JPEG nor a WebP picture";
    if (!ok) {
        SetError(error, problem);
        return {};
    }
    return out;
}

// Adds the path to the decoder's text, so a message names both the file and its problem.
cv::Mat ReadImageFile(const std::string& path, std::string* error) {
    auto bytes = engine::ReadBytes(path);
    if (!bytes) {
        SetError(error, fmt::format("{} cannot be read", path));
        return {};
    }
    std::string problem;
    cv::Mat image = DecodeImage(*bytes, &problem);
    if (image.empty()) SetError(error, fmt::format("{}: {}", path, problem));
    return image;
}

std::vector<std::byte> EncodePng(const cv::Mat& image, std::string* error) {
    std::string problem;
    if (!Encodable(image, problem)) {
        SetError(error, problem);
        return {};
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.cols);
    png.height = png_uint_32(image.rows);
    png.format = image.channels() == 1   ? PNG_FORMAT_GRAY
                 : image.channels() == 3 ? PNG_FORMAT_BGR
                                         : PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    // The stride is the Mat's own row step in bytes, so a view cut from a larger image is written
    // correctly.
    const auto stride = static_cast<png_int_32>(image.step[0]);
    // With a null buffer libpng only works out the size needed. The second call does the writing
    // into a vector of that size.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.data, stride, nullptr)) {
        SetError(error, fmt::format("the PNG could not be written: {}", png.message));
        return {};
    }
    std::vector<std::byte> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.data, stride, nullptr)) {
        SetError(error, fmt::format("the PNG could not be written: {}", png.message));
        return {};
    }
    // The second call sets `size` to the number of bytes it wrote.
    out.resize(size);
    return out;
}

std::vector<std::byte> EncodeJpeg(const cv::Mat& image, int quality, std::string* error) {
    std::string problem;
    std::vector<std::byte> out;
    // Encodable runs first and short-circuits, so libjpeg never sees an empty image or an
    // unsupported layout.
    if (!Encodable(image, problem) || !EncodeJpegInto(image, quality, out, problem)) {
        SetError(error, problem);
        return {};
    }
    return out;
}

// The picture is encoded completely in memory before the file is touched, so a failed encoding
// leaves an existing file as it was. `jpegQuality` has no effect on a PNG.
bool WriteImageFile(const std::string& path, const cv::Mat& image, std::string* error, int jpegQuality) {
    const std::string ext = LowerExtension(path);
    std::vector<std::byte> bytes;
    std::string problem;
    if (ext == ".png")
        bytes = EncodePng(image, &problem);
    else if (ext == ".jpg" || ext == ".jpeg")
        bytes = EncodeJpeg(image, jpegQuality, &problem);
    else
        problem = "pictures are written as .png, .jpg or .jpeg";
    // Empty bytes stand for an encoder failure and for an unknown extension alike; `problem` says
    // which.
    if (bytes.empty()) {
        SetError(error, fmt::format("{}: {}", path, problem));
        return false;
    }
    if (!engine::WriteFileAtomic(path, bytes)) {
        SetError(error, fmt::format("{} could not be written", path));
        return false;
    }
    return true;
}

}  // namespace platform::vision
