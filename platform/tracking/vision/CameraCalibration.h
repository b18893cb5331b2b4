#pragma once
// The camera's intrinsics: from a calibration file as OpenCV's calibration tools write it
// (cv::FileStorage YAML, XML or JSON with camera_matrix, distortion_coefficients, image_width and
// image_height), or from a horizontal field of view. A file that cannot be used is reported once and
// the field of view serves instead.
#include <optional>
#include <string>

#include "platform/tracking/vision/Intrinsics.h"

namespace platform::vision {

// nullopt with `error` (naming the file) when the file is missing, malformed or describes no camera.
std::optional<Intrinsics> ReadCalibrationFile(const std::string& path, std::string& error);

class CameraCalibration {
  public:
    // `file` "" uses the field of view alone. Reads the file now; a bad one is logged.
    void Configure(const std::string& file, double fieldOfViewDegrees);
    // The camera for frames of this size: the calibration scaled to it, else the field of view.
    // Logs nothing, so a worker thread may ask.
    Intrinsics For(int width, int height) const;
    // Why frames of this size only approximate the calibration (another aspect: cropped); "" when not.
    std::string SizeWarning(int width, int height) const;

    bool fromFile() const { return calibrated_.has_value(); }
    double fieldOfView() const { return fieldOfView_; }

  private:
    std::optional<Intrinsics> calibrated_;
    double fieldOfView_ = 60;
};

}  // namespace platform::vision
