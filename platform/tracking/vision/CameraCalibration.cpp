/*
 * Reads a camera calibration from a file and supplies intrinsics for whatever frame size is asked
 * for. Configure keeps either the parsed calibration or none, together with a field of view that
 * is always usable, and the const queries only read that state. ReadCalibrationFile turns OpenCV's
 * exceptions into an error text, so a bad file leads to the field-of-view camera and does not stop
 * the program.
 */
#include "platform/tracking/vision/CameraCalibration.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <opencv2/core.hpp>

#include "engine/log/Log.h"

namespace platform::vision {
namespace {

// Infinity passes v > 0, hence the separate finite test.
bool Positive(double v) {
    return std::isfinite(v) && v > 0;
}

}  // namespace

std::optional<Intrinsics> ReadCalibrationFile(const std::string& path, std::string& error) {
    std::error_code ec;
    // The error_code form does not throw; a path that cannot be examined is reported as missing.
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = fmt::format("calibration file {}: no such file", path);
        return std::nullopt;
    }
    cv::Mat matrix, distortion;
    int width = 0, height = 0;
    // OpenCV throws on content it cannot parse, so opening and reading both stay inside the try.
    try {
        cv::FileStorage fs(path, cv::FileStorage::READ);
        if (!fs.isOpened()) {
            error = fmt::format("calibration file {} cannot be read", path);
            return std::nullopt;
        }
        if (fs["camera_matrix"].empty()) {
            error = fmt::format("calibration file {} has no camera_matrix", path);
            return std::nullopt;
        }
        fs["camera_matrix"] >> matrix;
        // Distortion is optional: without it the matrix stays empty and the intrinsics keep their
        // initial coefficients.
        if (!fs["distortion_coefficients"].empty()) fs["distortion_coefficients"] >> distortion;
        // A missing size reads as 0, which the check on width and height refuses.
        fs["image_width"] >> width;
        fs["image_height"] >> height;
    } catch (const cv::Exception& e) {
        error = fmt::format("calibration file {} is not a readable calibration: {}", path, e.msg);
        return std::nullopt;
    }
    if (matrix.rows != 3 || matrix.cols != 3 || matrix.channels() != 1) {
        error = fmt::format("calibration file {}: camera_matrix must be a 3x3 matrix", path);
        return std::nullopt;
    }
    // at<double> reads the memory as doubles, so a matrix stored in another type has to be
    // converted first.
    matrix.convertTo(matrix, CV_64F);
    Intrinsics in;
    in.fx = matrix.at<double>(0, 0);
    in.fy = matrix.at<double>(1, 1);
    in.cx = matrix.at<double>(0, 2);
    in.cy = matrix.at<double>(1, 2);
    in.width = width;
    in.height = height;
    if (width <= 0 || height <= 0) {
        error =
            fmt::format("calibration file {}: image_width and image_height must be given and positive", path);
        return std::nullopt;
    }
    // The principal point must lie within the frame, which also catches a matrix and a size that
    // do not belong together: cx = 960 is refused for frames 640 wide.
    if (!Positive(in.fx) || !Positive(in.fy) || !std::isfinite(in.cx) || !std::isfinite(in.cy) || in.cx < 0 ||
        in.cy < 0 || in.cx > width || in.cy > height) {
        error = fmt::format("calibration file {}: camera_matrix does not describe a camera for {}x{} frames",
                            path, width, height);
        return std::nullopt;
    }
    if (!distortion.empty()) {
        if (distortion.channels() != 1 || (distortion.rows != 1 && distortion.cols != 1)) {
            error =
                fmt::format("calibration file {}: distortion_coefficients must be one row or column", path);
            return std::nullopt;
        }
        distortion.convertTo(distortion, CV_64F);
        // A row and a column both become one row, so the loop can index by column alone.
        distortion = distortion.reshape(1, 1);
        // At most five coefficients are taken; a shorter list leaves the others at their initial
        // values.
        for (int i = 0; i < std::min(distortion.cols, 5); ++i) {
            double d = distortion.at<double>(0, i);
            if (!std::isfinite(d)) {
                error = fmt::format("calibration file {}: distortion_coefficients must be numbers", path);
                return std::nullopt;
            }
            in.distortion[std::size_t(i)] = d;
        }
    }
    return in;
}

void CameraCalibration::Configure(const std::string& file, double fieldOfViewDegrees) {
    // Only values between 1 and 179, both excluded, are accepted. NaN fails the test and becomes
    // 60, and since it equals nothing it is also logged.
    fieldOfView_ = std::isfinite(fieldOfViewDegrees) && fieldOfViewDegrees > 1 && fieldOfViewDegrees < 179
                       ? fieldOfViewDegrees
                       : 60;
    if (fieldOfView_ != fieldOfViewDegrees)
        engine::Log::Warningf("A camera field of view of {} degrees is refused; {} is used",
                              fieldOfViewDegrees, fieldOfView_);
    // Dropped before reading, so a second call never leaves the earlier file's calibration in
    // force.
    calibrated_.reset();
    if (file.empty()) return;
    std::string error;
    calibrated_ = ReadCalibrationFile(file, error);
    if (!calibrated_)
        engine::Log::Errorf("{}; the camera uses a field of view of {} degrees instead", error, fieldOfView_);
}

Intrinsics CameraCalibration::For(int width, int height) const {
    if (!calibrated_) return Intrinsics::FromFieldOfView(width, height, fieldOfView_);
    const Intrinsics& c = *calibrated_;
    if (c.width == width && c.height == height) return c;
    return c.ScaledTo(width, height);
}

// Aspects are compared by cross-multiplying, with one per cent of slack. For a 1920 x 1080
// calibration, 1280 x 720 frames give equal products and no warning, while 640 x 480 frames give
// 921600 against 691200 and are warned about.
std::string CameraCalibration::SizeWarning(int width, int height) const {
    if (!calibrated_) return {};
    const Intrinsics& c = *calibrated_;
    // Scaling is right for the same sensor read at another resolution; another aspect means cropping,
    // which a scale only approximates.
    if (std::abs(double(c.width) * height - double(c.height) * width) <= 0.01 * double(c.width) * height)
        return {};
    return fmt::format("The camera calibration is for {}x{} frames; frames of {}x{} only approximate it",
                       c.width, c.height, width, height);
}

}  // namespace platform::vision
