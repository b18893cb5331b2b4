/*
 * Turns a source text into a stream of BGR frames from image files, a video or a camera device.
 * ParseCameraSource settles the kind from the text and the file system, and CameraSource::Open
 * builds the matching source, loading the video module only for videos and devices. Image and
 * video sources move forward only and pass over what they cannot decode, while a device ignores
 * the requested index. Read returns false once a source has nothing more to give, and a capture is
 * closed together with the source that owns it.
 */
#include "platform/tracking/vision/CameraSource.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <opencv2/imgproc.hpp>

#include "engine/log/Log.h"
#include "platform/tracking/vision/ImageCodec.h"
#include "platform/tracking/vision/VideoPlugin.h"

namespace platform::vision {
namespace {

namespace fs = std::filesystem;

std::string Trimmed(std::string_view s) {
    // std::isspace is undefined for negative values, which the bytes of a non-ASCII path can be
    // where char is signed; the parameter type prevents that.
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    auto b = std::find_if(s.begin(), s.end(), notSpace);
    auto e = std::find_if(s.rbegin(), s.rend(), notSpace).base();
    // In blank text the first search ends at the back and the second at the front, so b lies after
    // e and the range must not be used.
    return b < e ? std::string(b, e) : std::string();
}

bool IsImageFile(const fs::path& path) {
    std::string ext = path.extension().string();
    for (char& c : ext) c = char(std::tolower((unsigned char)c));
    static const char* kImages[] = {".png",  ".jpg",  ".jpeg", ".bmp", ".tif",
                                    ".tiff", ".webp", ".pgm",  ".ppm"};
    return std::any_of(std::begin(kImages), std::end(kImages), [&](const char* e) { return ext == e; });
}

// Camera images are BGR; a grey or four-channel file is converted so every frame looks the same.
cv::Mat AsBgr(cv::Mat image) {
    if (image.empty()) return image;
    if (image.depth() != CV_8U) {
        // 65535 / 257 is 255, so the full 16-bit range fits the 8-bit one. Other depths keep their
        // values and are clamped to 0..255.
        double scale = image.depth() == CV_16U ? 1.0 / 257.0 : 1.0;
        image.convertTo(image, CV_MAKETYPE(CV_8U, image.channels()), scale);
    }
    if (image.channels() == 1)
        cv::cvtColor(image, image, cv::COLOR_GRAY2BGR);
    else if (image.channels() == 4)
        cv::cvtColor(image, image, cv::COLOR_BGRA2BGR);
    return image;
}

class ImageFiles : public CameraSource {
  public:
    ImageFiles(std::vector<std::string> files, double fps) : files_(std::move(files)) {
        kind_ = CameraSourceKind::Images;
        framesPerSecond_ = fps;
        frameCount_ = int(files_.size());
    }

    bool Read(int index, CameraFrame& frame) override {
        // Starts at the later of the requested index and the next unread file, so no file comes
        // back. After file 4, Read(2) tries file 5 and Read(9) jumps to file 9.
        for (int i = std::max(index, next_); i < int(files_.size()); ++i) {
            cv::Mat image = ReadImageFile(files_[i]);
            if (image.empty()) {
                Report(fmt::format("Camera frame {} cannot be read as an image; it is skipped", files_[i]));
                continue;
            }
            next_ = i + 1;
            frame.image = AsBgr(image);
            // The index is the file's place in the list, so an unreadable file leaves a gap and
            // does not shift the later ones.
            frame.index = i;
            frame.name = files_[i];
            return true;
        }
        // The list is now used up, and later calls return false even for a low index.
        next_ = int(files_.size());
        return false;
    }

  private:
    std::vector<std::string> files_;
    int next_ = 0;
};

// A capture of the video module, closed with the source.
class Capture {
  public:
    Capture(const VideoPluginApi* api, void* handle) : api_(api), handle_(handle) {}
    ~Capture() { api_->close(handle_); }
    // A copy would close the same handle twice.
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    double framesPerSecond() const { return api_->framesPerSecond(handle_); }
    double frameCount() const { return api_->frameCount(handle_); }
    bool Grab() { return api_->grab(handle_); }
    // The module writes straight into the caller's cv::Mat; success with an empty picture still
    // counts as a failed read.
    bool Read(cv::Mat& image) { return api_->read(handle_, &image) && !image.empty(); }

  private:
    const VideoPluginApi* api_;
    void* handle_;
};

class VideoFile : public CameraSource {
  public:
    VideoFile(std::string file, std::unique_ptr<Capture> capture)
        : file_(std::move(file)), capture_(std::move(capture)) {
        kind_ = CameraSourceKind::Video;
        double fps = capture_->framesPerSecond();
        // A rate that is not finite, not positive or not below 1000 is replaced by 30.
        framesPerSecond_ = std::isfinite(fps) && fps > 0 && fps < 1000 ? fps : 30;
        double count = capture_->frameCount();
        // An unusable count becomes -1, which Read takes as an unknown length. The upper bound
        // also keeps the cast to int in range.
        frameCount_ = std::isfinite(count) && count > 0 && count < 1e9 ? int(count) : -1;
    }

    bool Read(int index, CameraFrame& frame) override {
        if (ended_) return false;
        // Frames before the requested one are grabbed without fetching their picture. When the
        // position is already past the index, the next frame is delivered instead.
        while (position_ < index) {
            if (!capture_->Grab()) return End();
            ++position_;
        }
        // A frame that does not decode is passed over while the video says there are more.
        for (int failures = 0;; ++failures) {
            cv::Mat image;
            bool ok = capture_->Read(image);
            // The position advances even when decoding fails, so indices keep step with the frames
            // of the video.
            int at = position_++;
            if (ok) {
                frame.image = AsBgr(image);
                frame.index = at;
                frame.name = fmt::format("{}#{}", file_, at);
                return true;
            }
            // With an unknown length a failure cannot be told from the end, so it ends the video.
            // With a known one, up to eight failures in a row are skipped and the ninth ends it,
            // which bounds the loop on a damaged file.
            if (frameCount_ < 0 || position_ >= frameCount_ || failures >= 8) return End();
            Report(fmt::format("Frame {} of the video {} cannot be decoded; it is skipped", at, file_));
        }
    }

  private:
    // Ending is final: ended_ makes later reads return false without touching the capture.
    bool End() {
        ended_ = true;
        return false;
    }
    std::string file_;
    std::unique_ptr<Capture> capture_;
    int position_ = 0;
    bool ended_ = false;
};

class Device : public CameraSource {
  public:
    Device(int device, std::unique_ptr<Capture> capture) : device_(device), capture_(std::move(capture)) {
        kind_ = CameraSourceKind::Device;
    }

    // A live camera cannot seek, so frames are numbered in the order they arrive. The first failed
    // read stops the source for good, which keeps the report to one.
    bool Read(int, CameraFrame& frame) override {
        if (stopped_) return false;
        cv::Mat image;
        if (!capture_->Read(image)) {
            Report(fmt::format("Camera device {} stopped sending frames", device_));
            stopped_ = true;
            return false;
        }
        frame.image = AsBgr(image);
        frame.index = count_++;
        frame.name = fmt::format("device:{}#{}", device_, frame.index);
        return true;
    }

  private:
    int device_;
    std::unique_ptr<Capture> capture_;
    int count_ = 0;
    bool stopped_ = false;
};

}  // namespace

void CameraSource::Report(std::string error) {
    // Errors are either collected in the source or logged at once, never both.
    if (keepErrors_)
        errors_.push_back(std::move(error));
    else
        engine::Log::Error(error);
}

bool ParseCameraSource(const std::string& rawText, ParsedCameraSource& parsed, std::string& error) {
    // Cleared so that nothing of an earlier result remains. A list that fails halfway leaves its
    // first files here, so the result counts only when true is returned.
    parsed = {};
    const std::string text = Trimmed(rawText);
    if (text.empty()) {
        error = "no camera source was given";
        return false;
    }
    if (text.rfind("device:", 0) == 0) {
        std::string number = Trimmed(std::string_view(text).substr(7));
        int n = -1;
        auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
        // from_chars is content with a valid start: "device:1x" yields 1, and only the test on the
        // end pointer refuses it.
        if (number.empty() || ec != std::errc() || end != number.data() + number.size() || n < 0 || n > 99) {
            error = fmt::format("camera source '{}': a device is named device:0 to device:99", text);
            return false;
        }
        parsed.kind = CameraSourceKind::Device;
        parsed.device = n;
        return true;
    }
    std::error_code ec;
    // Tested before the folder and the single file, so text with a comma is read as a list even
    // when a path of that very name exists.
    if (text.find(',') != std::string::npos) {
        std::size_t start = 0;
        while (start <= text.size()) {
            // The last entry has no comma after it; npos is cut to the text's length, and start
            // then passes the end and stops the loop. "a.png,,b.png" gives two files, as blank
            // entries are dropped.
            std::size_t comma = std::min(text.find(',', start), text.size());
            std::string file = Trimmed(std::string_view(text).substr(start, comma - start));
            start = comma + 1;
            if (file.empty()) continue;
            // One missing file refuses the whole list. Unlike in a folder, the extension is not
            // checked here.
            if (!fs::is_regular_file(file, ec)) {
                error = fmt::format("camera source: no image file {}", file);
                return false;
            }
            parsed.files.push_back(file);
        }
        if (parsed.files.empty()) {
            error = fmt::format("camera source '{}' names no image files", text);
            return false;
        }
        parsed.kind = CameraSourceKind::Images;
        return true;
    }
    if (fs::is_directory(text, ec)) {
        for (fs::directory_iterator it(text, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec) && IsImageFile(it->path()))
                parsed.files.push_back(it->path().string());
        if (ec) {
            error = fmt::format("camera source: the folder {} cannot be listed: {}", text, ec.message());
            return false;
        }
        if (parsed.files.empty()) {
            error = fmt::format("camera source: the folder {} holds no image files", text);
            return false;
        }
        // Directory iteration has no defined order, so this sort decides the frame order. Names
        // compare character by character: frame10.png comes before frame2.png unless the numbers
        // are zero-padded.
        std::sort(parsed.files.begin(), parsed.files.end(), [](const std::string& a, const std::string& b) {
            return fs::path(a).filename().string() < fs::path(b).filename().string();
        });
        parsed.kind = CameraSourceKind::Images;
        return true;
    }
    if (fs::is_regular_file(text, ec)) {
        // A file without a known image extension is taken for a video; whether it can be played
        // shows only when Open tries it.
        parsed.kind = IsImageFile(text) ? CameraSourceKind::Images : CameraSourceKind::Video;
        parsed.files.push_back(text);
        return true;
    }
    error = fmt::format("camera source: no such folder or file {}", text);
    return false;
}

std::unique_ptr<CameraSource> CameraSource::Open(const std::string& text, std::string& error,
                                                 double imagesPerSecond) {
    ParsedCameraSource parsed;
    if (!ParseCameraSource(text, parsed, error)) return nullptr;
    std::unique_ptr<CameraSource> source;
    switch (parsed.kind) {
        case CameraSourceKind::Images: {
            // Image files carry no rate of their own, so the caller's is used, or 30 when it is
            // not finite and positive.
            double fps = std::isfinite(imagesPerSecond) && imagesPerSecond > 0 ? imagesPerSecond : 30;
            source = std::make_unique<ImageFiles>(std::move(parsed.files), fps);
            break;
        }
        case CameraSourceKind::Video:
        case CameraSourceKind::Device: {
            const bool video = parsed.kind == CameraSourceKind::Video;
            const VideoPluginApi* api = LoadVideoPlugin(error);
            if (!api) {
                error = fmt::format("camera source: {}", error);
                return nullptr;
            }
            char why[256] = {};
            void* handle = video ? api->openFile(parsed.files[0].c_str(), why, sizeof why)
                                 : api->openDevice(parsed.device, why, sizeof why);
            if (!handle) {
                error = video ? fmt::format("camera source: the video {} cannot be opened", parsed.files[0])
                              : fmt::format("camera source: there is no camera device {}", parsed.device);
                return nullptr;
            }
            // The capture owns the handle from here on, so it is closed even if building the
            // source throws.
            auto capture = std::make_unique<Capture>(api, handle);
            if (video)
                source = std::make_unique<VideoFile>(parsed.files[0], std::move(capture));
            else
                source = std::make_unique<Device>(parsed.device, std::move(capture));
            break;
        }
    }
    source->text_ = Trimmed(text);
    return source;
}

}  // namespace platform::vision
