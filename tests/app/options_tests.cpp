// The volume and screen options: labels as the user reads them, the keys and spaces they are stored
// under, the mixers they drive, the resolution arrows at their ends, and the playlist's order.
#include <gtest/gtest.h>

#include "app/AudioUtilities.h"
#include "app/OptionMenu.h"
#include "app/OptionSettings.h"
#include "engine/audio/AudioMixer.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/app/AppFixture.h"

namespace apptest {
namespace {

// Reads the parameter from the mixer itself, so a test sees what arrived there and not just what
// the slider shows. The result starts at 1234, which no expectation here uses: if GetFloat leaves
// it untouched, the comparison fails instead of passing on a stray 0.
float Level(const char* mixer, const char* parameter) {
    float db = 1234;
    engine::AudioMixer::Load(mixer)->GetFloat(parameter, db);
    return db;
}

TEST_F(AppTest, TheHomeOptionsShowVolumesAndStoreThemInTheAppSpace) {
    StartOn("HomeScene");
    Click("Canvas/OptionsButton");
    EXPECT_EQ(Get<engine::Text>("Canvas/Options/Music/Value")->text, "80")
        << "no stored value: the slider's + 80";
    EXPECT_EQ(Get<engine::Text>("Canvas/Options/Version")->text, "V0.1.0(1)");

    Get<engine::Slider>("Canvas/Options/Music/Slider")->SetValue(-80);
    // While a slider moves, its label is the decibel value plus 80 as a whole number with a
    // percent sign: -80 gives 0%, and -20.5 gives 59.5, shown as 60%.
    EXPECT_EQ(Get<engine::Text>("Canvas/Options/Music/Value")->text, "0%");
    Get<engine::Slider>("Canvas/Options/Effects/Slider")->SetValue(-20.5f);
    EXPECT_EQ(Get<engine::Text>("Canvas/Options/Effects/Value")->text, "60%");
    // The stored keys end in Vol and the mixer's parameters in Volume, so the two sets of names
    // can't be swapped.
    EXPECT_EQ(prefs->GetFloat(engine::PrefSpace::App, "MusicVol"), -80);
    EXPECT_EQ(prefs->GetFloat(engine::PrefSpace::App, "SFXVol"), -20.5f);
    EXPECT_EQ(Level("Audio/MainMixer", "SFXVolume"), -20.5f);

    // Drops the loaded mixers, so the levels read after the second start must come from the stored
    // keys and not from a mixer left over from the first.
    engine::AudioMixer::ClearCache();
    StartOn("HomeScene");
    Click("Canvas/OptionsButton");
    EXPECT_EQ(Get<engine::Slider>("Canvas/Options/Effects/Slider")->value, -20.5f);
    EXPECT_EQ(Get<engine::Text>("Canvas/Options/Effects/Value")->text, "59.5") << "at start: a decimal, no %";
    EXPECT_EQ(Level("Audio/MainMixer", "MusicVolume"), -80);
}

TEST_F(AppTest, TheOptionsMenuSetsTheOptionsMixerTheBasicSpaceAndTheScreen) {
    engine::Engine& e = Start();
    // Set before the scene loads, because the menu is expected to open on the entry that matches
    // the screen, here index 1.
    e.screen().SetResolution(1920, 1080, true);
    ASSERT_TRUE(e.scenes().LoadSceneNow("Settings"));
    e.Frame();
    const std::string m = "Canvas/SoundAndScreen";
    auto* menu = Get<OptionMenu>(m);
    EXPECT_EQ(menu->selectedResolution, 1);
    EXPECT_EQ(Get<engine::Text>(m + "/Resolution/Value")->text, "1920 x 1080");
    // The arrows clamp and don't wrap: clicks past the end leave the last size showing, and the
    // four to the left end on index 0, which Apply then turns into a width of 1280.
    for (int i = 0; i < 3; ++i) Click(m + "/Resolution/Right");
    EXPECT_EQ(Get<engine::Text>(m + "/Resolution/Value")->text, "2560 x 1440") << "stays on the last";
    for (int i = 0; i < 4; ++i) Click(m + "/Resolution/Left");
    EXPECT_EQ(menu->selectedResolution, 0) << "stays on the first";
    Get<engine::Toggle>(m + "/FullScreen")->SetIsOn(false);
    Get<engine::Toggle>(m + "/VSync")->SetIsOn(true);
    Click(m + "/Apply");
    EXPECT_EQ(e.screen().width, 1280);
    EXPECT_FALSE(e.screen().fullScreen);
    EXPECT_EQ(e.screen().vSyncCount, 1);

    Get<engine::Slider>(m + "/Master/Slider")->SetValue(-80);
    EXPECT_EQ(Get<engine::Text>(m + "/Master/Value")->text, "0");
    Get<engine::Slider>(m + "/Music/Slider")->SetValue(-12.5f);
    // This menu's label also adds 80 but keeps the decimal and has no percent sign: -12.5 + 80
    // gives 67.5.
    EXPECT_EQ(Get<engine::Text>(m + "/Music/Value")->text, "67.5");
    EXPECT_EQ(prefs->GetFloat(engine::PrefSpace::Basic, "MusicVol"), -12.5f);
    // The home options store the same key name in the app space, so a volume set here must not
    // show up there.
    EXPECT_FALSE(prefs->HasKey(engine::PrefSpace::App, "MusicVol"));
    EXPECT_EQ(Level("Audio/OptionsMixer", "Music Volume"), -12.5f);

    Click(m + "/PlayLoop");
    EXPECT_TRUE(Get<engine::AudioSource>(m)->isPlaying());
    Click(m + "/StopLoop");
    EXPECT_FALSE(Get<engine::AudioSource>(m)->isPlaying());
}

TEST_F(AppTest, APlaylistPlaysItsClipsInOrderAndStopsOnClipZero) {
    engine::Engine& e = Start();
    engine::SceneObject* o = e.CreateObject("Playlist");
    auto* source = o->AddComponent<engine::AudioSource>();
    std::vector<std::shared_ptr<engine::AudioClip>> clips;
    for (const char* name : {"zero", "one", "two"}) {
        clips.push_back(engine::AudioClip::Create(name, 4410, 1, 44100));  // 0.1 s each
    }
    source->clip = clips[0];
    auto* list = o->AddComponent<AudioPlaylistSequence>();
    list->objectAudioSource = source;
    list->objectAudioClips = clips;
    list->playOnStart = true;
    std::vector<std::string> heard;
    for (int frame = 0; frame < 60; ++frame) {
        e.Frame();
        // A name is noted only when it differs from the last, so many frames of one clip count
        // once. The isPlaying test keeps clip 0, loaded again at the end without playing, from
        // being noted a second time.
        if (source->isPlaying() && (heard.empty() || heard.back() != source->clip->name))
            heard.push_back(source->clip->name);
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"zero", "one", "two"}));
    EXPECT_FALSE(list->_isPlaying);
    EXPECT_EQ(source->clip, clips[0]) << "clip 0 is loaded again";
    EXPECT_EQ(list->_currentAudioClipName, "zero");
}

TEST_F(AppTest, TheNarrationPlaysItsEffectOnceItHasRun) {
    engine::Engine& e = Start();
    engine::SceneObject* o = e.CreateObject("Handler");
    auto* source = o->AddComponent<engine::AudioSource>();
    auto* handler = o->AddComponent<AudioHandler>();
    handler->audioSource = source;
    // 22050 samples at 44100 Hz last 0.5 s, so the run of 0.6 s below gets past this clip but ends
    // well inside the effect, which lasts 1 s.
    handler->nameClip = engine::AudioClip::Create("name", 22050, 1, 44100);
    handler->sfxClip = engine::AudioClip::Create("sfx", 44100, 1, 44100);
    e.Frame();
    EXPECT_EQ(source->clip, handler->nameClip);
    e.RunFor(0.6);
    EXPECT_EQ(source->clip, handler->sfxClip);
    handler->PlayAudioNarration();  // no narration clip: skipped
    e.RunFor(0.1);
    // A call without a clip must not leave the narration count running.
    EXPECT_FALSE(handler->startCountNarration);
}

}  // namespace
}  // namespace apptest
