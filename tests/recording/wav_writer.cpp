// The 16-bit WAV files of voice messages: the header every reader relies on, the sample conversion,
// where names land, trimming, and that a failed write never destroys the earlier file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/resource.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/log/Log.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"
#include "recording/SaveAudioClip.h"
#include "tests/support/TestSupport.h"

namespace {
namespace fs = std::filesystem;

// Puts a little-endian number together byte by byte, whatever the byte order of the machine: 44 AC
// 00 00 in hex gives 44100. Each byte is widened before its shift, because shifting a large top
// byte as a signed int could overflow. The caller must make sure that four bytes are there.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}
std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint16_t(b[at] | b[at + 1] << 8);
}
std::string Tag(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::string(reinterpret_cast<const char*>(b.data() + at), 4);
}

TEST(WavWriter, OneSecondAt44100GivesTheGoldenFile) {
    testsupport::TempDir dir("quorrel-wav");
    auto clip = engine::AudioClip::Create("one second", 44100, 1, 44100);
    // The factor 0.9 keeps the wave below full scale, so clamping plays no part in this test.
    for (int i = 0; i < 44100; ++i) clip->samples[std::size_t(i)] = float(std::sin(i * 0.01)) * 0.9f;
    const fs::path file = dir.path / "golden.wav";
    ASSERT_TRUE(SaveAudioClip::Save(file.string(), clip.get()));

    auto raw = engine::ReadBytes(file);
    ASSERT_TRUE(raw);
    std::vector<std::uint8_t> b(raw->size());
    std::memcpy(b.data(), raw->data(), raw->size());
    // The header takes 44 bytes and the 44100 samples two each, so 44 + 88200 = 88244. The RIFF
    // size leaves out its own first 8 bytes, which gives 88236.
    ASSERT_EQ(b.size(), 88244u);
    EXPECT_EQ(Tag(b, 0), "RIFF");
    EXPECT_EQ(U32(b, 4), 88236u);
    EXPECT_EQ(Tag(b, 8), "WAVE");
    EXPECT_EQ(Tag(b, 12), "fmt ");
    EXPECT_EQ(U32(b, 16), 16u);
    // Format 1 is plain PCM and the next field is one channel. The byte rate is 44100 * 2 = 88200,
    // and one frame takes 2 bytes.
    EXPECT_EQ(U16(b, 20), 1u);
    EXPECT_EQ(U16(b, 22), 1u);
    EXPECT_EQ(U32(b, 24), 44100u);
    EXPECT_EQ(U32(b, 28), 88200u);
    EXPECT_EQ(U16(b, 32), 2u);
    EXPECT_EQ(U16(b, 34), 16u);
    EXPECT_EQ(Tag(b, 36), "data");
    EXPECT_EQ(U32(b, 40), 88200u);
    for (int i : {0, 1, 1000, 44099})
        EXPECT_EQ(std::int16_t(U16(b, 44 + std::size_t(i) * 2)),
                  std::int16_t(clip->samples[std::size_t(i)] * 32767.0f))
            << i;

    // The engine's reader (libsndfile) reads it back within one 16-bit step (it divides by 32768, the
    // writer multiplies by 32767: the scales differ by one part in 32768).
    SF_INFO info{};
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
    ASSERT_TRUE(f) << sf_strerror(nullptr);
    EXPECT_EQ(info.frames, 44100);
    EXPECT_EQ(info.samplerate, 44100);
    std::vector<float> back(44100);
    EXPECT_EQ(sf_readf_float(f, back.data(), 44100), 44100);
    // Closed before the comparison, since a failing ASSERT leaves the test at once and would skip
    // the close.
    sf_close(f);
    for (std::size_t i = 0; i < back.size(); ++i) ASSERT_NEAR(back[i], clip->samples[i], 2.0 / 32767) << i;
}

TEST(WavWriter, SamplesAreScaledTruncatedAndClamped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The scale is 32767 and the fraction is cut towards zero: 0.5 gives 16383.5 and so 16383, and
    // -1e-4 gives -3.2767 and so -3. Values beyond full scale end at 32767 or -32767, never
    // -32768. NaN needs a result of its own, because converting it to an integer is undefined in
    // C++.
    const struct {
        float in;
        std::int16_t out;
    } cases[] = {{0.5f, 16383}, {-1.0f, -32767}, {1.0f, 32767}, {0.0f, 0},  {-0.5f, -16383},
                 {1.5f, 32767}, {-7.0f, -32767}, {nan, 0},      {1e-5f, 0}, {-1e-4f, -3}};
    for (auto c : cases) EXPECT_EQ(SaveAudioClip::ToPcm16(c.in), c.out) << c.in;
}

TEST(WavWriter, NamesGetTheExtensionAndRelativeOnesLandInTheVoiceFolder) {
    testsupport::TempDir dir("quorrel-wav");
    engine::Paths::SetPersistentDataPath(dir.path.string());
    // The extension is recognised in either case, so Loud.WAV gets no second one. An absolute name
    // stays where it points, and Save has to create the missing folders.
    const struct {
        std::string name;
        fs::path expected;
    } cases[] = {{"test", dir.path / "VoiceMsgs/test.wav"},
                 {"Loud.WAV", dir.path / "VoiceMsgs/Loud.WAV"},
                 {(dir.path / "abs/msg_1.wav").string(), dir.path / "abs/msg_1.wav"},
                 {(dir.path / "abs/msg_2").string(), dir.path / "abs/msg_2.wav"}};
    auto clip = engine::AudioClip::Create("c", 10, 1, 8000);
    for (const auto& c : cases) {
        EXPECT_EQ(SaveAudioClip::ResolvePath(c.name), c.expected) << c.name;
        EXPECT_TRUE(SaveAudioClip::Save(c.name, clip.get())) << c.name;
        // Ten samples of two bytes follow the 44-byte header.
        EXPECT_EQ(fs::file_size(c.expected), 44u + 20u) << c.name;
    }
    // The path override belongs to the whole process and would otherwise point later tests at a
    // deleted folder.
    engine::Paths::ResetOverrides();
}

// Writes past the limit fail with EFBIG, as a full disk fails with ENOSPC.
struct FileSizeLimit {
    rlimit saved{};
    void (*savedHandler)(int) = nullptr;
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        // By default this signal ends the process. When it is ignored, the write returns an error
        // instead, which is what the test needs.
        savedHandler = ::signal(SIGXFSZ, SIG_IGN);
        rlimit low = saved;
        // Only the soft limit is lowered. The hard one stays, so the destructor may raise the soft
        // limit again without special rights.
        low.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &low);
    }
    // The limit goes back before the handler, so at no moment can a write over the low limit meet
    // the default signal action.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::signal(SIGXFSZ, savedHandler);
    }
};

TEST(WavWriter, AFailedWriteKeepsTheEarlierFileAndSaysWhichFile) {
    testsupport::TempDir dir("quorrel-wav");
    const fs::path file = dir.path / "msg_1.wav";
    auto small = engine::AudioClip::Create("small", 100, 1, 8000);
    ASSERT_TRUE(SaveAudioClip::Save(file.string(), small.get()));
    const auto before = engine::ReadBytes(file);

    // This clip needs 88244 bytes, far over the limit of 4096, whereas the small one took only 44
    // + 200 = 244.
    auto large = engine::AudioClip::Create("large", 44100, 1, 44100);
    const std::uint64_t from = engine::Log::NextSequence();
    {
        // The limit holds for the whole process, so it lives in a block of its own and is lifted
        // before anything else is checked.
        FileSizeLimit limit(4096);
        EXPECT_FALSE(SaveAudioClip::Save(file.string(), large.get()));
    }
    EXPECT_TRUE(engine::Log::Contains(file.string(), from));
    EXPECT_EQ(engine::ReadBytes(file), before) << "the earlier recording is whole";
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"msg_1.wav"}) << "no temporary file is left";

    EXPECT_FALSE(SaveAudioClip::Save(file.string(), nullptr));
    // msg_1.wav is a file, so no folder of that name can be created for the path below it.
    EXPECT_FALSE(SaveAudioClip::Save((dir.path / "msg_1.wav" / "below.wav").string(), small.get()))
        << "a folder that cannot be made";
}

TEST(WavWriter, TrimSilenceKeepsTheLoudSpan) {
    // A sample counts as loud when its absolute value is above the minimum, so with 0 an exact
    // zero is silence and -0.4 is not. Only the ends are cut: quiet samples between loud ones
    // stay, as in 0.2, 0, 0.3.
    const struct {
        std::vector<float> in;
        float min;
        std::vector<float> out;  // empty: the trim fails
    } cases[] = {{{0, 0, 0.2f, 0, 0.3f, 0, 0}, 0, {0.2f, 0, 0.3f}},
                 {{0, 0, 0}, 0, {}},
                 {{}, 0, {}},
                 {{0, -0.4f, 0}, 0, {-0.4f}},
                 {{0.1f, 0.5f, 0.1f}, 0.2f, {0.5f}},
                 {{0.7f, 0, 0.7f}, 0, {0.7f, 0, 0.7f}}};
    for (const auto& c : cases) {
        const std::uint64_t from = engine::Log::NextSequence();
        auto trimmed = SaveAudioClip::TrimSilence(c.in, c.min, 1, 8000);
        if (c.out.empty()) {
            EXPECT_FALSE(trimmed) << c.in.size();
            bool errorLine = false;
            // rfind with position 0 asks whether the message starts with the text. One such line
            // among the new entries is enough.
            for (const auto& entry : engine::Log::Since(from))
                errorLine |= entry.message.rfind("Error: ", 0) == 0;
            EXPECT_TRUE(errorLine);
            continue;
        }
        ASSERT_TRUE(trimmed);
        EXPECT_EQ(trimmed->name, "TempClip");
        EXPECT_EQ(trimmed->frequency, 8000);
        EXPECT_EQ(trimmed->samples, c.out);
    }
    // The cast selects the overload that takes a clip; a null clip yields no result and does not
    // crash.
    EXPECT_FALSE(SaveAudioClip::TrimSilence(static_cast<const engine::AudioClip*>(nullptr), 0));
}

}  // namespace
