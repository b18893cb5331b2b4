// Audio clips and mixers as files: decoding each format libsndfile writes here, refusing missing and
// corrupt files with a message naming them, resource paths in scene files, and mixer assets.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/SceneFile.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"
#include "tests/support/TestSupport.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

using testsupport::TempDir;

// A 440 Hz sine, left channel at half the right channel's level.
std::vector<float> Tone(int frames, int channels, int rate) {
    // Samples are interleaved: channel c of frame i is at i * channels + c. The result depends
    // only on the arguments, so tests call this again to get the values they expect from a decoded
    // file.
    std::vector<float> s(std::size_t(frames) * channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s[std::size_t(i) * channels + c] =
                float((c == 0 ? 0.25 : 0.5) * std::sin(2 * M_PI * 440 * i / rate));
    return s;
}

// Returns false both for a format this libsndfile build does not support, before any file is
// created, and for a failed or short write. Closing the file completes it, so it can be read back
// after the return.
bool WriteSound(const fs::path& file, int format, int frames, int channels, int rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    if (!sf_format_check(&info)) return false;
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    auto samples = Tone(frames, channels, rate);
    // Counts frames, not single samples: 22050 stereo frames are 44100 floats but return 22050.
    sf_count_t written = sf_writef_float(f, samples.data(), frames);
    sf_close(f);
    return written == frames;
}

// Replaces an existing file. Binary mode keeps the bytes as given, and the temporary stream closes
// at the end of its statement, so the file is complete on return.
void WriteText(const fs::path& file, std::string_view text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

TEST(AudioClipFiles, DecodesEveryFormatWithItsShape) {
    TempDir dir;
    struct Case {
        const char* file;
        int format;
        bool lossy;
    } cases[] = {
        {"tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, false},
        {"tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, false},
        {"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, true},
        {"tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        fs::path file = dir.path / c.file;
        // Only a lossy format may be skipped when it cannot be written; for WAV and FLAC the
        // assertion fails the test.
        if (!WriteSound(file, c.format, 22050, 2, 44100)) {
            ASSERT_TRUE(c.lossy) << "libsndfile cannot write " << c.file;  // MP3 depends on the build
            continue;
        }
        auto clip = LoadAudioClip(file);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name, "tone");
        EXPECT_EQ(clip->channels, 2);
        EXPECT_EQ(clip->frequency, 44100);
        // 22050 frames at 44100 Hz last 0.5 s. Lossy codecs may add or drop some frames at the
        // ends, hence the wide tolerance for them.
        EXPECT_NEAR(clip->length(), 0.5f, c.lossy ? 0.06f : 1e-6f);
        EXPECT_EQ(clip->samples.size(), std::size_t(clip->samplesCount()) * 2);
        if (!c.lossy) {
            auto expected = Tone(22050, 2, 44100);
            ASSERT_EQ(clip->samples.size(), expected.size());
            // The odd step lands on left and right samples in turn while checking only 45 of the
            // 44100. The tolerance covers 16-bit rounding, whose step is about 0.00003.
            for (std::size_t i = 0; i < expected.size(); i += 997)
                EXPECT_NEAR(clip->samples[i], expected[i], 1e-4f);
        }
    }
}

// A float WAV stores the samples unchanged, so they are compared exactly. Bytes in memory have no
// file name, so the caller supplies the clip's name.
TEST(AudioClipFiles, DecodesFromMemoryLikeFromDisk) {
    TempDir dir;
    ASSERT_TRUE(WriteSound(dir.path / "a.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1000, 1, 8000));
    auto bytes = ReadBytes(dir.path / "a.wav");
    ASSERT_TRUE(bytes);
    auto clip = DecodeAudioClip(*bytes, "download");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name, "download");
    EXPECT_EQ(clip->samplesCount(), 1000);
    EXPECT_EQ(clip->samples, Tone(1000, 1, 8000));
}

TEST(AudioClipFiles, BadFilesAreRefusedWithTheirName) {
    TempDir dir;
    ASSERT_TRUE(WriteSound(dir.path / "good.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 4000, 1, 8000));
    auto good = *ReadFile(dir.path / "good.wav");
    struct Case {
        const char* name;
        std::string contents;  // "" with `absent`: no file at all
        bool absent = false;
    } cases[] = {
        {"missing.wav", "", true},
        {"empty.wav", ""},
        {"noise.wav", std::string(3000, '\x5a')},
        {"header-only.wav", good.substr(0, 44)},
        {"bad-header.wav", "RIFF\x10\0\0\0WAVEfmt \x02\0\0\0" + std::string(200, '\x7f')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path file = dir.path / c.name;
        if (!c.absent) WriteText(file, c.contents);
        // Taken anew for each case, so a message about an earlier file cannot satisfy the check.
        // The message must hold the full path, not just the file name.
        auto from = Log::NextSequence();
        EXPECT_FALSE(LoadAudioClip(file));
        EXPECT_TRUE(Log::Contains(file.string(), from));
    }
}

// The header still announces 8000 frames, but after its 44 bytes only 4000 bytes remain, which is
// 2000 mono 16-bit frames. The clip's size follows what was decoded.
TEST(AudioClipFiles, ACutOffFileKeepsWhatItHas) {
    TempDir dir;
    ASSERT_TRUE(WriteSound(dir.path / "full.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 8000));
    auto full = *ReadFile(dir.path / "full.wav");
    WriteText(dir.path / "cut.wav", full.substr(0, 44 + 2 * 2000));
    auto clip = LoadAudioClip(dir.path / "cut.wav");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samplesCount(), 2000);
}

TEST(AudioClipMade, CreateChecksItsArgumentsAndDataRangesHold) {
    EXPECT_FALSE(AudioClip::Create("zero", 0, 1, 44100));
    EXPECT_FALSE(AudioClip::Create("mono?", 100, 0, 44100));
    EXPECT_FALSE(AudioClip::Create("rate?", 100, 1, -1));
    // 2^30 frames of 8 channels are 2^33 samples, more than a 32-bit count can hold; Create must
    // refuse this rather than wrap around to a small size.
    EXPECT_FALSE(AudioClip::Create("huge", 1 << 30, 8, 44100));

    // 100 frames at 50 Hz last 2 s, and two channels make 200 samples, which start as silence.
    auto clip = AudioClip::Create("rec", 100, 2, 50);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samplesCount(), 100);
    EXPECT_FLOAT_EQ(clip->length(), 2.0f);
    EXPECT_EQ(clip->samples, std::vector<float>(200, 0.0f));

    // Offsets count frames, while the length of the vector sets how many are copied: 4 values in 2
    // channels are 2 frames, so 98 ends exactly at 100 and 99 would end at 101.
    std::vector<float> in = {1, 2, 3, 4};
    EXPECT_TRUE(clip->SetData(in, 98));   // the last two frames
    EXPECT_FALSE(clip->SetData(in, 99));  // one frame past the end
    EXPECT_FALSE(clip->SetData(in, -1));
    std::vector<float> out(4);
    EXPECT_TRUE(clip->GetData(out, 98));
    EXPECT_EQ(out, in);
    EXPECT_FALSE(clip->GetData(out, 100));
}

// Resources under a temporary assets folder; every test gets fresh caches.
class AudioResources : public ::testing::Test {
  protected:
    // The assets path must point at the temporary folder before anything loads, and the mixer
    // cache is emptied so that a mixer of the same path from an earlier test is not returned.
    // Registration lets scene text name AudioSource.
    void SetUp() override {
        Paths::SetAssetsPath(dir.path.string());
        AudioMixer::ClearCache();
        RegisterAudioComponents();
        fs::create_directories(audio());
        ASSERT_TRUE(WriteSound(audio() / "launch.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 8000));
        WriteText(audio() / "MainMixer.json", R"({"exposed": {"MasterVolume": 0, "MusicVolume": -5}})");
    }
    // The path override and the mixer cache are shared by the whole process; left in place, they
    // would send later tests to this test's folder or give them its mixers.
    void TearDown() override {
        Paths::ResetOverrides();
        AudioMixer::ClearCache();
    }
    // Resource paths are relative to the resources folder and leave out the extension:
    // Audio/launch stands for launch.wav in this folder.
    fs::path audio() const { return dir.path / "resources" / "Audio"; }

    // Makes a live copy of a one-object template; returns the errors logged meanwhile.
    std::string Build(const std::string& text) {
        // An empty result means success. A parse failure returns its own message; otherwise the
        // errors logged while instantiating are joined, one to a line. The new object is not
        // returned, so tests look it up by name in the engine.
        std::string error;
        auto doc = ParseSceneDocument(text, "test.template.json", error);
        if (!doc) return error;
        auto from = Log::NextSequence();
        Instantiate(engine, *doc);
        for (auto& entry : Log::Since(from))
            if (entry.level == LogLevel::Error) error += entry.message + "\n";
        return error;
    }

    // Declared before the engine so that it is destroyed after it: the folder outlives the objects
    // that loaded from it.
    TempDir dir;
    Engine engine;
};

TEST_F(AudioResources, SceneFilesNameClipsAndMixersByResourcePath) {
    std::string error = Build(R"({"objects": [{"name": "Music", "components": [
        {"type": "AudioSource", "clip": "Audio/launch", "volume": 0.5, "loop": true,
         "outputMixer": "Audio/MainMixer", "outputParameter": "MusicVolume"}]}]})");
    ASSERT_EQ(error, "");
    auto* source = engine.Find("Music")->GetComponent<AudioSource>();
    // Stops the test here if a pointer is null, since the lines below dereference them.
    ASSERT_TRUE(source && source->clip && source->outputMixer);
    EXPECT_EQ(source->clip->samplesCount(), 8000);
    EXPECT_TRUE(source->loop);
    // The same paths are the same shared assets, and they write back as those paths.
    EXPECT_EQ(source->clip, AudioClip::LoadResource("Audio/launch"));
    // Compares identity, not content: loading the path again must return the very mixer the source
    // holds.
    EXPECT_EQ(source->outputMixer, AudioMixer::Load("Audio/MainMixer"));
    EXPECT_EQ(Registry::Instance().GetField(*source, "clip"), "Audio/launch");
    EXPECT_EQ(Registry::Instance().GetField(*source, "outputMixer"), "Audio/MainMixer");
}

TEST_F(AudioResources, AMissingClipOrMixerFailsTheLoadByName) {
    for (const char* field : {R"("clip": "Audio/nothing")", R"("outputMixer": "Audio/nothing")"}) {
        SCOPED_TRACE(field);
        std::string error =
            Build(std::string(R"({"objects": [{"name": "S", "components": [{"type": "AudioSource", )") +
                  field + "}]}]}");
        EXPECT_NE(error.find("\"Audio/nothing\""), std::string::npos) << error;
        // A failed load leaves no half-built object behind. The second round uses the same engine
        // and name, so it relies on this too.
        EXPECT_FALSE(engine.Find("S"));
    }
}

TEST_F(AudioResources, MalformedMixersAreRefusedWithThePosition) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"{\"exposed\": {\n  \"MasterVolume\": 0,,\n}}", "BadMixer.json:2:"},
        {R"({"exposed": {"MasterVolume": "loud"}})", "\"MasterVolume\""},
        {R"({"volumes": {}})", "exposed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case rewrites the same file, so the cache is emptied to make sure that the new text
        // is read. The expected fragments differ by fault: a syntax error gives file and line, a
        // wrong value the parameter, a missing section its key.
        AudioMixer::ClearCache();
        WriteText(audio() / "BadMixer.json", c.text);
        auto from = Log::NextSequence();
        EXPECT_FALSE(AudioMixer::Load("Audio/BadMixer"));
        EXPECT_TRUE(Log::Contains(c.expected, from));
    }
    // Fixed on disk, it loads: failures are not cached.
    WriteText(audio() / "BadMixer.json", R"({"exposed": {"X": 1}})");
    EXPECT_TRUE(AudioMixer::Load("Audio/BadMixer"));
}

TEST(AudioMixerAssets, ShippedMixersExposeTheAppsParameters) {
    // Returns to the normal assets folder, because this test reads the real mixers and not ones it
    // wrote itself.
    Paths::ResetOverrides();
    AudioMixer::ClearCache();
    struct Case {
        const char* path;
        std::vector<std::string> parameters;
    } cases[] = {
        {"Audio/MainMixer", {"MasterVolume", "MusicVolume", "SFXVolume"}},
        {"Audio/OptionsMixer", {"Master Volume", "Music Volume", "SFX Volume"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto mixer = AudioMixer::Load(c.path);
        ASSERT_TRUE(mixer);
        auto exposed = mixer->exposedParameters();
        // Both lists are sorted, so the test depends on the set of names and not on their order.
        // Names must match exactly: the two mixers differ only in their spaces and in Master
        // Volume's like.
        std::sort(exposed.begin(), exposed.end());
        auto expected = c.parameters;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(exposed, expected);
    }
    AudioMixer::ClearCache();
}

TEST(AudioMixerParameters, OnlyExposedParametersChange) {
    AudioMixer mixer("Main", {{"MusicVolume", 0.0f}, {"SFXVolume", -3.0f}});
    // 99 is a value no parameter here has, so it shows whether GetFloat wrote to db: after a
    // refused name it must still be 99.
    float db = 99;
    EXPECT_TRUE(mixer.SetFloat("MusicVolume", -80));
    EXPECT_TRUE(mixer.GetFloat("MusicVolume", db));
    EXPECT_FLOAT_EQ(db, -80);

    db = 99;
    EXPECT_FALSE(mixer.SetFloat("Music Volume", -10));  // another mixer's name
    EXPECT_FALSE(mixer.GetFloat("Music Volume", db));
    EXPECT_FLOAT_EQ(db, 99);
    // NaN is refused even for an exposed parameter, and the earlier value of -3 stays.
    EXPECT_FALSE(mixer.SetFloat("SFXVolume", NAN));
    EXPECT_TRUE(mixer.GetFloat("SFXVolume", db));
    EXPECT_FLOAT_EQ(db, -3);

    // Clearing drops the value set from code and brings back the one given at construction, so -80
    // becomes 0 again. An unknown name returns false.
    EXPECT_TRUE(mixer.ClearFloat("MusicVolume"));
    EXPECT_TRUE(mixer.GetFloat("MusicVolume", db));
    EXPECT_FLOAT_EQ(db, 0);
    EXPECT_FALSE(mixer.ClearFloat("Nope"));
}

}  // namespace
