// Camera intrinsics from an OpenCV calibration file, scaled to the frames' size, and the field of view
// that serves when the file cannot be used.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "camera_support.h"
#include "engine/log/Log.h"
#include "platform/tracking/vision/CameraCalibration.h"

using namespace platform::vision;
using visiontest::TempFolder;
using visiontest::WriteBytes;

namespace {

// As OpenCV's calibration sample writes it.
void WriteCalibration(const std::string& file, cv::Mat matrix, cv::Mat distortion, int width, int height) {
    // The storage is closed when `fs` goes out of scope at the end of this function, so a caller
    // can read the file as soon as the call returns.
    cv::FileStorage fs(file, cv::FileStorage::WRITE);
    fs << "image_width" << width << "image_height" << height;
    fs << "camera_matrix" << matrix << "distortion_coefficients" << distortion;
}

// Lays the four numbers out row by row as a pinhole matrix: the focal lengths on the diagonal, the
// principal point in the last column.
cv::Mat Matrix(double fx, double fy, double cx, double cy) {
    return (cv::Mat_<double>(3, 3) << fx, 0, cx, 0, fy, cy, 0, 0, 1);
}

}  // namespace

TEST(CameraCalibration, AGoodFileGivesItsCameraScaledToTheFrames) {
    TempFolder dir;
    const std::string file = dir / "camera.yml";
    // OpenCV's order is k1, k2, p1, p2, k3. The values differ from each other, so a coefficient
    // stored at the wrong index would show in the checks of [1] and [4].
    cv::Mat distortion = (cv::Mat_<double>(5, 1) << 0.1, -0.2, 0.001, 0.002, 0.05);
    WriteCalibration(file, Matrix(800, 810, 639.5, 359.5), distortion, 1280, 720);

    std::string error;
    auto read = ReadCalibrationFile(file, error);
    ASSERT_TRUE(read) << error;
    EXPECT_DOUBLE_EQ(read->fx, 800);
    EXPECT_DOUBLE_EQ(read->fy, 810);
    EXPECT_DOUBLE_EQ(read->cx, 639.5);
    EXPECT_DOUBLE_EQ(read->cy, 359.5);
    EXPECT_EQ(read->width, 1280);
    EXPECT_EQ(read->height, 720);
    EXPECT_DOUBLE_EQ(read->distortion[1], -0.2);
    EXPECT_DOUBLE_EQ(read->distortion[4], 0.05);

    CameraCalibration calibration;
    calibration.Configure(file, 60);
    EXPECT_TRUE(calibration.fromFile());
    // Half the width and height give a factor of 0.5: 800 becomes 400, 810 becomes 405. The centre
    // is multiplied too, 639.5 * 0.5 = 319.75; scaling about pixel centres would give 319.5
    // instead.
    Intrinsics half = calibration.For(640, 360);
    EXPECT_DOUBLE_EQ(half.fx, 400);
    EXPECT_DOUBLE_EQ(half.fy, 405);
    EXPECT_DOUBLE_EQ(half.cx, 319.75);
    EXPECT_EQ(half.width, 640);
    // 640x360 has the 16:9 shape of 1280x720, so there is nothing to warn about. 640x480 is 4:3,
    // and its warning must name the size the calibration was made at.
    EXPECT_TRUE(calibration.SizeWarning(640, 360).empty());
    EXPECT_NE(calibration.SizeWarning(640, 480).find("1280x720"), std::string::npos)
        << "another aspect is cropped, which a scale only approximates";

    // Four coefficients (no k3), as some tools write them, as a row.
    WriteCalibration(dir / "four.yml", Matrix(500, 500, 320, 240),
                     (cv::Mat_<double>(1, 4) << 0.1, 0.2, 0.3, 0.4), 640, 480);
    auto four = ReadCalibrationFile(dir / "four.yml", error);
    ASSERT_TRUE(four) << error;
    EXPECT_DOUBLE_EQ(four->distortion[3], 0.4);
    // The fifth coefficient was not in the file, so it must read as zero and not as a leftover
    // value.
    EXPECT_DOUBLE_EQ(four->distortion[4], 0);
}

TEST(CameraCalibration, ABadFileIsReportedAndTheFieldOfViewServes) {
    TempFolder dir;
    WriteBytes(dir / "garbage.yml", "%YAML:1.0\ncamera_matrix: [unclosed\n  : :\n");
    WriteBytes(dir / "nomatrix.yml", "%YAML:1.0\n---\nimage_width: 640\nimage_height: 480\n");
    WriteCalibration(dir / "2x3.yml", (cv::Mat_<double>(2, 3) << 1, 0, 1, 0, 1, 1), cv::Mat(), 640, 480);
    WriteCalibration(dir / "negative.yml", Matrix(-500, 500, 320, 240), cv::Mat(), 640, 480);
    // A centre at x = 900 lies outside an image 640 pixels wide.
    WriteCalibration(dir / "outside.yml", Matrix(500, 500, 900, 240), cv::Mat(), 640, 480);
    WriteCalibration(dir / "nosize.yml", Matrix(500, 500, 320, 240), cv::Mat(), 0, 0);
    // Six numbers in a 2x3 block: neither a row nor a column, so their order as coefficients is
    // not defined.
    WriteCalibration(dir / "baddist.yml", Matrix(500, 500, 320, 240), cv::Mat::ones(2, 3, CV_64F), 640, 480);

    struct Case {
        std::string file, error;
    };
    const Case cases[] = {
        {dir / "absent.yml", "no such file"},
        {dir / "garbage.yml", "is not a readable calibration"},
        {dir / "nomatrix.yml", "has no camera_matrix"},
        {dir / "2x3.yml", "must be a 3x3 matrix"},
        {dir / "negative.yml", "does not describe a camera"},
        {dir / "outside.yml", "does not describe a camera"},
        {dir / "nosize.yml", "image_width and image_height"},
        {dir / "baddist.yml", "one row or column"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string error;
        EXPECT_FALSE(ReadCalibrationFile(c.file, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_NE(error.find(c.file), std::string::npos) << "the error names the file: " << error;

        // Taken anew for each case: the cases before this one logged the same sentence, and a
        // search from an older mark would find theirs.
        auto mark = engine::Log::NextSequence();
        CameraCalibration calibration;
        calibration.Configure(c.file, 90);
        EXPECT_FALSE(calibration.fromFile());
        EXPECT_TRUE(engine::Log::Contains("the camera uses a field of view of 90 degrees instead", mark));
        Intrinsics in = calibration.For(640, 480);
        // Half the width over the tangent of half the angle: 320 / tan(45°) = 320. The tolerance
        // is there because the tangent is not exactly 1 in floating point.
        EXPECT_NEAR(in.fx, 320, 1e-9) << "90 degrees across 640 pixels";
        EXPECT_DOUBLE_EQ(in.cx, 320);
    }
}
