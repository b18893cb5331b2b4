// The video module: video files and camera devices through OpenCV's video input (ffmpeg for files,
// V4L2 for devices), loaded by the app only when one of them is opened
// (platform/tracking/vision/VideoPlugin.h).
#include <cstdio>
#include <opencv2/core/utils/logger.hpp>
#include <opencv2/videoio.hpp>
#include <opencv2/videoio/registry.hpp>

#include "platform/tracking/vision/VideoPlugin.h"

namespace {

using platform::vision::VideoPluginApi;

void Quiet() {
    // OpenCV's own warnings (a device that is not there, a codec that grumbles) would reach stderr past
    // the app's log; the app reports what matters in its own words.
    static bool done = [] {
        cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_ERROR);
        return true;
    }();
    (void)done;
}

void* Opened(cv::VideoCapture* capture, char* error, std::size_t size, const char* what) {
    if (capture->isOpened()) return capture;
    delete capture;
    if (error && size) std::snprintf(error, size, "%s", what);
    return nullptr;
}

void* OpenFile(const char* path, char* error, std::size_t size) {
    Quiet();
    auto* capture = new cv::VideoCapture;
    // FFmpeg reads every common container; the other back ends, asked in turn by CAP_ANY, only add noise
    // on stderr about a file that FFmpeg could not read either.
    const int api = cv::videoio_registry::hasBackend(cv::CAP_FFMPEG) ? int(cv::CAP_FFMPEG) : int(cv::CAP_ANY);
    try {
        capture->open(path, api);
    } catch (const cv::Exception&) {
    }
    return Opened(capture, error, size, "the video cannot be opened");
}

void* OpenDevice(int device, char* error, std::size_t size) {
    Quiet();
    auto* capture = new cv::VideoCapture;
    try {
        capture->open(device, cv::CAP_V4L2);
    } catch (const cv::Exception&) {
    }
    return Opened(capture, error, size, "there is no such camera device");
}

double Property(void* capture, int property) {
    try {
        return static_cast<cv::VideoCapture*>(capture)->get(property);
    } catch (const cv::Exception&) {
        return 0;
    }
}

double FramesPerSecond(void* capture) {
    return Property(capture, cv::CAP_PROP_FPS);
}

double FrameCount(void* capture) {
    return Property(capture, cv::CAP_PROP_FRAME_COUNT);
}

bool Grab(void* capture) {
    try {
        return static_cast<cv::VideoCapture*>(capture)->grab();
    } catch (const cv::Exception&) {
        return false;
    }
}

bool Read(void* capture, cv::Mat* frame) {
    try {
        return static_cast<cv::VideoCapture*>(capture)->read(*frame) && !frame->empty();
    } catch (const cv::Exception&) {
        return false;
    }
}

void Close(void* capture) {
    delete static_cast<cv::VideoCapture*>(capture);
}

const VideoPluginApi kApi = {platform::vision::kVideoPluginVersion,
                             OpenFile,
                             OpenDevice,
                             FramesPerSecond,
                             FrameCount,
                             Grab,
                             Read,
                             Close};

}  // namespace

extern "C" __attribute__((visibility("default"))) const VideoPluginApi* quorrel_video_plugin() {
    return &kApi;
}
