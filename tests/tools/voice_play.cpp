// Voice messages in `quorrel play`: a parent and a child message recorded from sound files fed to the
// microphone, played back, found again after a restart, the parent's lock refusing a recording over
// the parent's message, and the saved files equal to what the microphone heard (read by libsndfile and
// by sox).
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>

#include "tests/tools/FrontendSupport.h"

namespace fs = std::filesystem;

namespace {

// A 16-bit mono WAV whose first and last samples are loud, so trimming keeps all of it.
std::vector<float> WriteVoice(const fs::path& file, double hz, double seconds) {
    // Steady tone around a level of 0.3: samples run from 0.1 to 0.5 and never reach zero. Returns
    // the samples as libsndfile reads them back from the finished file, so callers compare against
    // values already rounded to 16 bits.
    const int rate = 44100;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    EXPECT_TRUE(f) << sf_strerror(nullptr);
    // The product is cut to a whole number of samples: 1.6 s gives 70560 and 1.3 s gives 57330.
    std::vector<float> samples(std::size_t(rate * seconds));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(0.3 + 0.2 * std::sin(2 * M_PI * hz * double(i) / rate));
    sf_writef_float(f, samples.data(), sf_count_t(samples.size()));
    // Closing completes the header and flushes the data, so it has to come before the same path is
    // opened for reading.
    sf_close(f);
    // What the file holds, as the reader sees it.
    SF_INFO back{};
    SNDFILE* r = sf_open(file.c_str(), SFM_READ, &back);
    // Overwrites the computed sine with the stored values; the count is in frames, which equals
    // samples only because the file is mono.
    sf_readf_float(r, samples.data(), sf_count_t(samples.size()));
    sf_close(r);
    return samples;
}

// Returns an empty vector when the file cannot be opened, which the size check in ExpectSameAudio
// then reports.
std::vector<float> ReadWithSndfile(const fs::path& file) {
    SF_INFO info{};
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
    if (!f) return {};
    // Sized by channels as well as frames, so a stereo file would come back twice as long and fail
    // the size check instead of matching by chance.
    std::vector<float> samples(std::size_t(info.frames * info.channels));
    sf_readf_float(f, samples.data(), info.frames);
    sf_close(f);
    return samples;
}

// Second, independent decoder: sox turns the file into headerless 32-bit floats at `raw`, which
// are then read straight into memory. A failed command gives an empty vector, as in
// ReadWithSndfile.
std::vector<float> ReadWithSox(const fs::path& file, const fs::path& raw) {
    const std::string command =
        "sox '" + file.string() + "' -t raw -e floating-point -b 32 '" + raw.string() + "'";
    if (std::system(command.c_str()) != 0) return {};
    std::ifstream in(raw, std::ios::binary);
    std::vector<float> samples;
    float v;
    while (in.read(reinterpret_cast<char*>(&v), sizeof v)) samples.push_back(v);
    return samples;
}

// The ASSERT macros return from this helper only, so a mismatch in one file still lets the test
// compare the others and remove its folder.
void ExpectSameAudio(const std::vector<float>& saved, const std::vector<float>& fed, const char* reader) {
    SCOPED_TRACE(reader);
    ASSERT_EQ(saved.size(), fed.size());
    // Allows one 16-bit step plus a little float rounding, and stops at the first differing sample
    // instead of reporting tens of thousands.
    for (std::size_t i = 0; i < saved.size(); ++i) ASSERT_NEAR(saved[i], fed[i], 1.0 / 32768 + 1e-7) << i;
}

// Runs the program twice on one data folder: the first script records and plays, the second starts
// afresh and must find the recordings. The files are compared only after both runs, so the
// parent's samples also show that the refused recording left its message untouched.
TEST(VoicePlay, MessagesAreRecordedPlayedKeptLockedAndSavedAsHeard) {
    const fs::path dir = frontendtest::TestFolder("quorrel-voice");
    const auto parent = WriteVoice(dir / "parent.wav", 330, 1.6);
    const auto child = WriteVoice(dir / "child.wav", 550, 1.3);
    const std::string data = (dir / "data").string();

    // The stream is a temporary, closed at the end of this statement, so the whole script is on
    // disk before the program starts. Each `wait 2` outlasts its clip (1.6 s and 1.3 s), so all of
    // it has been fed when the second tap on Record stops the recording.
    std::ofstream(dir / "record.play") << "expect scene HomeScene\n"
                                       << "tap \"Voice Messages\"\n"
                                       << "expect scene VoiceMessages\n"
                                       << "allow microphone\n"
                                       << "mic " << (dir / "parent.wav").string() << "\n"
                                       << "tap Canvas/Rows/ParentMessage1/Record\n"
                                       << "expect text recording message 1\n"
                                       << "wait 2\n"
                                       << "tap Canvas/Rows/ParentMessage1/Record\n"
                                       << "expect log Saved" << data << "/Recordings/msg_1.wav\n"
                                       << "expect text Voice messages · idle\n"
                                       << "mic " << (dir / "child.wav").string() << "\n"
                                       << "tap Canvas/Rows/ChildMessage3/Record\n"
                                       << "wait 2\n"
                                       << "tap Canvas/Rows/ChildMessage3/Record\n"
                                       << "expect log Saved" << data << "/Recordings/msg_3.wav\n"
                                       << "expect text Voice messages · idle\n"
                                       << "tap Canvas/Rows/ParentMessage1/Play\n"
                                       << "expect text playing message 1\n"
                                       << "expect log EndPlayingSession\n"
                                       << "tap Canvas/Rows/ChildMessage3/Play\n"
                                       << "expect text playing message 3\n"
                                       << "expect log EndPlayingSession\n";
    // The recorded lengths shown here can only come from the data folder, as this run records
    // nothing. The same day and month, 24 and 12, are typed for locking and for unlocking, and the
    // refused recording is tried between the two by calling its handler directly.
    std::ofstream(dir / "restart.play")
        << "expect scene HomeScene\n"
        << "tap \"Voice Messages\"\n"
        << "expect text message 1 (ParentRecording): shipped 2.7 s · recorded 1.6 s\n"
        << "expect text message 3 (ChildRecording): shipped 1.9 s · recorded 1.3 s\n"
        << "tap \"Parent lock\"\n"
        << "type Canvas/LockView/Day 24\n"
        << "type Canvas/LockView/Month 12\n"
        << "tap Canvas/LockView/Lock\n"
        << "expect text 24-12\n"
        << "tap \"Yes, lock\"\n"
        << "expect text lock on\n"
        << "expect text recorded 1.6 s · locked\n"
        << "call RecordPlayEvent OnClickRecord\n"
        << "expect log Message 1 is locked; it cannot be recorded over\n"
        << "expect text idle\n"
        << "tap \"Parent lock\"\n"
        << "type Canvas/LockView/Day 24\n"
        << "type Canvas/LockView/Month 12\n"
        << "tap Canvas/LockView/Unlock\n"
        << "expect text lock off\n";
    // The order matters: restart.play expects what record.play left behind. A failing run ends the
    // test here with the program's output in the message.
    for (const char* script : {"record.play", "restart.play"}) {
        SCOPED_TRACE(script);
        frontendtest::Result r = frontendtest::RunQuorrel("play --scene HomeScene --data " + data +
                                                          " --script " + (dir / script).string());
        ASSERT_EQ(r.status, 0) << r.output;
    }
    const fs::path parentFile = dir / "data/Recordings/msg_1.wav";
    const fs::path childFile = dir / "data/Recordings/msg_3.wav";
    // Both readers must agree with the fed samples, so a file that only one library accepts would
    // not pass.
    ExpectSameAudio(ReadWithSndfile(parentFile), parent, "libsndfile");
    ExpectSameAudio(ReadWithSndfile(childFile), child, "libsndfile");
    ExpectSameAudio(ReadWithSox(parentFile, dir / "parent.raw"), parent, "sox");
    ExpectSameAudio(ReadWithSox(childFile, dir / "child.raw"), child, "sox");
    fs::remove_all(dir);
}

}  // namespace

namespace {

// The photo booth in `quorrel play --render`: the photo reaches the album and the shared file, and a
// pick waits for `pick`.
TEST(PhotoPlay, ThePhotoBoothSavesToTheAlbumAndPicksWaitForAnAnswer) {
    const fs::path dir = frontendtest::TestFolder("quorrel-photo");
    // Points the gallery at the test's own folder, so the album is created there and goes away
    // with it.
    std::ofstream(dir / "settings.json") << "{\"gallery.folder\": \"" << (dir / "Pictures").string() << "\"}";
    // The picture taken by the first tap is the one handed back by `pick`. Its path is quoted
    // because it contains spaces, and the waiting text is expected before the answer is given.
    std::ofstream(dir / "photo.play")
        << "expect scene PhotoBooth\n"
        << "tap \"Take a photo\"\n"
        << "expect text Saved photo to your library.\n"
        << "expect text Gallery · last saved: " << (dir / "Pictures").string()
        << "/3DAR Brevant/Screenshot 1.png\n"
        << "tap \"Pick a picture or a video\"\n"
        << "expect text waiting for a pick\n"
        << "pick \"" << (dir / "Pictures/3DAR Brevant/Screenshot 1.png").string() << "\"\n"
        << "expect log Picked image\n";
    frontendtest::Result r =
        frontendtest::RunQuorrel("play --scene PhotoBooth --data " + (dir / "data").string() +
                                 " --settings " + (dir / "settings.json").string() + " --render " +
                                 (dir / "frames").string() + " --script " + (dir / "photo.play").string());
    ASSERT_EQ(r.status, 0) << r.output;
    // Checks the disk itself, since the script only saw the text and log lines that the program
    // produced.
    EXPECT_TRUE(fs::exists(dir / "Pictures/3DAR Brevant/Screenshot 1.png"));
    fs::remove_all(dir);
}

}  // namespace
