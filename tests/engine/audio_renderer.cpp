// The output mixer at a clip's edges, without a device: standing still on the last frame, a one-frame
// loop, and pitch that changes how fast a clip is used up.
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioRenderer.h"
#include "engine/core/Engine.h"

using namespace engine;

namespace {

TEST(AudioRendererEdges, ClipEdgesStayInsideTheClip) {
    struct Case {
        const char* name;
        int frames;
        bool loop;
        float pitch;
        float startSeconds;
        int soundingFrames;  // output frames that sound, of 1024
    };
    const Case cases[] = {
        {"pitch 0 on the last frame", 100, false, 0.0f, 1.0f, 1024},
        {"one-frame loop", 1, true, 1.0f, 0.0f, 1024},
        {"pitch 2 uses the clip up twice as fast", 400, false, 2.0f, 0.0f, 200},
        {"pitch 0.5", 400, false, 0.5f, 0.0f, 800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        auto clip = AudioClip::Create("clip", c.frames, 1, 100);
        std::fill(clip->samples.begin(), clip->samples.end(), 0.5f);
        auto* s = engine.CreateObject("Speaker")->AddComponent<AudioSource>();
        s->clip = clip;
        s->loop = c.loop;
        s->pitch = c.pitch;
        s->Play();
        if (c.startSeconds > 0) s->SetTime(c.startSeconds);
        AudioRenderer renderer(100, 2);
        AudioSource* sources[] = {s};
        renderer.Sync(sources, false);
        std::vector<float> out(2048, 1.0f);
        renderer.Render(out.data(), 1024);
        int sounding = 0;
        for (int f = 0; f < 1024; ++f) sounding += out[2 * f] != 0.0f;
        EXPECT_EQ(sounding, c.soundingFrames);
        EXPECT_LE(*std::max_element(out.begin(), out.end()), 0.5f);
    }
}

}  // namespace
