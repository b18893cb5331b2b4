#pragma once
// The video player model: it takes a clip, a local file or an address, prepares it and plays it on the
// engine's clock (scaled game time) until the clip's length has run.
// No pictures are decoded; what the app and the front end see is the state below.
//
// Prepare is immediate for local files (the length read from the file, or the clip's own); for an address
// it completes on the next frame, with the length the clip gave (a bare stream reports 0 and then plays
// until stopped). Playing stops by itself at the end unless it loops.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"
#include "platform/content/ContentAssets.h"

namespace platform {

class VideoPlayer : public engine::Component {
  public:
    enum class Source { None, Clip, File, Url };

    void SetClip(std::shared_ptr<VideoClip> clip);  // null removes the clip and stops
    void SetFile(const std::string& path);
    void SetUrl(const std::string& url);

    void Prepare();
    void Play();  // prepares first when needed
    void Pause();
    void Stop();  // back to the start; keeps the source

    bool isPrepared() const { return prepared_; }
    bool isPlaying() const { return playing_; }
    double time() const { return time_; }  // seconds into the clip
    double length() const;
    Source source() const { return source_; }
    const std::shared_ptr<VideoClip>& clip() const { return clip_; }
    const std::string& url() const { return url_; }  // the file path or address in use

    void Update() override;
    static void Describe(engine::Schema<VideoPlayer>& s);

    bool playOnAwake = false;
    bool isLooping = false;
    std::string videoUrl;  // scene field: a file path or address to use at Awake

    void Awake() override;

  private:
    std::shared_ptr<VideoClip> clip_;
    std::string url_;
    Source source_ = Source::None;
    bool prepared_ = false;
    bool playing_ = false;
    bool playWhenPrepared_ = false;
    bool preparing_ = false;
    double time_ = 0;
};

// Adds "VideoPlayer" to the registry.
void RegisterContentComponents();

}  // namespace platform
