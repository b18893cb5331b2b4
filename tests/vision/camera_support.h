#pragma once
// What the camera and backend tests share: a temporary folder per test and image files written into it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <opencv2/core.hpp>
#include <string>

#include "platform/tracking/vision/ImageCodec.h"

namespace visiontest {

namespace fs = std::filesystem;

struct TempFolder {
    fs::path path;
    TempFolder() {
        std::string name = (fs::temp_directory_path() / "quorrel-vision-XXXXXX").string();
        if (::mkdtemp(name.data())) path = name;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

// A grey picture whose every pixel is `shade`, so a frame read back can be told from the others.
inline void WriteShade(const std::string& file, int shade, cv::Size size = {32, 24}) {
    ASSERT_TRUE(
        platform::vision::WriteImageFile(file, cv::Mat(size, CV_8UC3, cv::Scalar(shade, shade, shade))))
        << file;
}

inline void WriteBytes(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

}  // namespace visiontest
