#pragma once
// Where camera frames come from: image files played as frames, a video file, or a live camera device.
// One source text names any of them:
//   "device:N"              camera device N
//   "a.png,b.jpg"           these image files, in this order
//   "path/to/folder"        every image file in the folder, sorted by name
//   "shot.png"              one image file (a single frame)
//   "clip.mp4"              any other file is read as a video
// Image files are read with libpng and libjpeg (ImageCodec.h); videos and devices by the video module,
// loaded the first time one is opened (VideoPlugin.h), whose absence fails Open with an error saying so.
// A missing folder, file or device fails Open with a clear error. An image or video frame that cannot
// be decoded is reported and skipped; the next readable one takes its place. Reports are logged at
// once, or kept for TakeErrors while the source is read on a worker thread (the log is main-thread only).
#include <memory>
#include <opencv2/core/mat.hpp>
#include <string>
#include <utility>
#include <vector>

namespace platform::vision {

enum class CameraSourceKind { Images, Video, Device };

struct ParsedCameraSource {
    CameraSourceKind kind = CameraSourceKind::Images;
    std::vector<std::string> files;  // images (sorted, for a folder) or the one video file
    int device = -1;
};

// Reads a source text; false with `error` when it names nothing usable (no such folder or file, an
// empty folder, a bad device number). Devices are not opened here.
bool ParseCameraSource(const std::string& text, ParsedCameraSource& parsed, std::string& error);

struct CameraFrame {
    cv::Mat image;     // BGR, 8 bits
    int index = -1;    // position in the source: image number, video frame number, or frames read
    std::string name;  // the image file, or "<video>#<index>", or "device:N#<index>"
};

class CameraSource {
  public:
    // Null with `error` for a source that cannot be opened. `imagesPerSecond` paces image files.
    static std::unique_ptr<CameraSource> Open(const std::string& text, std::string& error,
                                              double imagesPerSecond = 30);
    virtual ~CameraSource() = default;

    // The next readable frame whose index is at least `index` (frames before it are passed over, as a
    // camera drops what nobody looked at). False at the end of the source or when a device stops.
    virtual bool Read(int index, CameraFrame& frame) = 0;

    CameraSourceKind kind() const { return kind_; }
    const std::string& text() const { return text_; }
    // Frames per second the source plays at; 0 for a device, which sets its own pace.
    double framesPerSecond() const { return framesPerSecond_; }
    // Frames in the source; -1 when unknown (devices, videos that do not say).
    int frameCount() const { return frameCount_; }

    void KeepErrors(bool keep) { keepErrors_ = keep; }
    std::vector<std::string> TakeErrors() { return std::exchange(errors_, {}); }

  protected:
    void Report(std::string error);

    CameraSourceKind kind_ = CameraSourceKind::Images;
    std::string text_;
    double framesPerSecond_ = 0;
    int frameCount_ = -1;

  private:
    bool keepErrors_ = false;
    std::vector<std::string> errors_;
};

}  // namespace platform::vision
