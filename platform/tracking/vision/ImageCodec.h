#pragma once
// Camera frames and card pictures as files: PNG through libpng and JPEG through libjpeg, read into and
// written from the 8-bit images the recogniser works on. Which format a file is comes from its first
// bytes when reading and from its extension (".png", ".jpg", ".jpeg") when writing.
//
// Reading checks the size a file declares before anything is allocated: at most kMaxImageSide pixels a
// side and kMaxImagePixels in all, and a PNG cannot claim more pixels than its compressed bytes could
// hold. Everything that goes wrong comes back as an empty image and a text naming the problem.
#include <cstddef>
#include <opencv2/core/mat.hpp>
#include <span>
#include <string>
#include <vector>

namespace platform::vision {

constexpr int kMaxImageSide = 16384;
constexpr long long kMaxImagePixels = 48LL * 1024 * 1024;

// A PNG, JPEG or WebP as 8-bit BGR (grey pictures are spread to three channels, an alpha channel is dropped);
// empty with `error` set when it cannot be read.
cv::Mat DecodeImage(std::span<const std::byte> bytes, std::string* error = nullptr);
cv::Mat ReadImageFile(const std::string& path, std::string* error = nullptr);

// 8-bit grey, BGR or BGRA images. Empty with `error` set for any other kind of image.
std::vector<std::byte> EncodePng(const cv::Mat& image, std::string* error = nullptr);
std::vector<std::byte> EncodeJpeg(const cv::Mat& image, int quality = 95, std::string* error = nullptr);
// Written atomically (engine/storage/Files.h) as PNG or JPEG, by the file's extension.
bool WriteImageFile(const std::string& path, const cv::Mat& image, std::string* error = nullptr,
                    int jpegQuality = 95);

}  // namespace platform::vision
