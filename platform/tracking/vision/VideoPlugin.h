#pragma once
// Video files and camera devices are read by a module of their own (libquorrel_video.so, built from
// plugins/video), loaded at run time the first time one is opened: its decoders (OpenCV's video input and
// ffmpeg's codecs, over a hundred shared libraries) stay out of every session that plays no video and
// opens no camera.
//
// The module is looked for in $QUORREL_VIDEO_PLUGIN (a file; when set, the only place), next to the
// running program, then in the folder the build put it in. Both sides are built from this header with
// the same OpenCV; a module of another interface version is refused.
#include <cstddef>
#include <string>
#include <vector>

namespace cv {
class Mat;
}

namespace platform::vision {

constexpr int kVideoPluginVersion = 1;
constexpr const char* kVideoPluginFile = "libquorrel_video.so";
constexpr const char* kVideoPluginEntry = "quorrel_video_plugin";

// What the module offers. Handles are the module's own; every call catches its library's exceptions.
struct VideoPluginApi {
    int version;
    // Null with a message in `error` (at most `errorSize` bytes, terminated) when it cannot be opened.
    void* (*openFile)(const char* path, char* error, std::size_t errorSize);
    void* (*openDevice)(int device, char* error, std::size_t errorSize);
    double (*framesPerSecond)(void* capture);  // 0 when the source does not say
    double (*frameCount)(void* capture);       // 0 or less when unknown
    bool (*grab)(void* capture);               // passes over one frame
    bool (*read)(void* capture, cv::Mat* frame);
    void (*close)(void* capture);
};

// The loaded module, or null with `error` naming the places looked in and why each failed. Loaded once
// per file; a failure is tried again at the next call.
const VideoPluginApi* LoadVideoPlugin(std::string& error);
// The same from a given list of files, for tests.
const VideoPluginApi* LoadVideoPluginFrom(const std::vector<std::string>& candidates, std::string& error);

}  // namespace platform::vision
