#pragma once
// Photographs of the screen: the camera button with its white flash (`NormalMode_ScreenShot`, into the
// product's album), the polaroid camera (`ScreenshotCodeGallery`, into "3DAR Brevant", with a preview
// and picking from the gallery) and the share button (`NormalMode_Share`, into "shared img.png" in the
// temporary cache folder). Every capture is the whole screen as drawn at the end of the frame.
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"
#include "engine/render/ModelData.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "platform/content/VideoPlayer.h"

namespace screenshots {

constexpr const char* kProductName = "Quorrel";
constexpr const char* kSharedFile = "shared img.png";

// The local time formatted "yyyy-MM-dd_HH-mm-ss".
std::string LocalTimeStamp(std::time_t when);
// The clock the captures read (replaced by tests).
inline std::function<std::time_t()> now = [] { return std::time(nullptr); };
// The screen as drawn this frame; false (logged) when nothing draws it.
bool CaptureScreen(engine::Engine& engine, engine::ImageRGBA& image);
// "shared img.png" in the temporary cache folder.
std::string SharedImagePath();

}  // namespace screenshots

class NormalMode_ScreenShot : public engine::Component {
  public:
    void CaptureScreenshot();

    static void Describe(engine::Schema<NormalMode_ScreenShot>& s) {
        s.field("Blink", &NormalMode_ScreenShot::Blink);
        s.op("CaptureScreenshot", &NormalMode_ScreenShot::CaptureScreenshot);
    }

    bool takingScreenshot = false;
    engine::Ref<engine::SceneObject> Blink;

  private:
    engine::Routine FlashThenCapture();
};

class ScreenshotCodeGallery : public engine::Component {
  public:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void OnSaveScreenshotPress();
    void OnSaveImagePress();
    void PickImage(int maxSize);
    void PickVideo();
    void PickImageOrVideo();

    static void Describe(engine::Schema<ScreenshotCodeGallery>& s);

    bool hideGUI = false;
    std::shared_ptr<engine::Sprite> texture;
    engine::Ref<engine::Text> console;
    std::vector<engine::Ref<engine::CanvasGroup>> uis;
    engine::Ref<engine::Image> screenshot;
    engine::Ref<engine::CanvasGroup> polaroidCG;
    engine::ImageRGBA currentTex;

  private:
    engine::Routine TakeScreenshotAndSave();
    engine::Routine ShowPolaroid();
    engine::Routine DestroyAfter(engine::Ref<engine::SceneObject> quad, float seconds);
    engine::Routine DestroyWhenPlayed(engine::Ref<platform::VideoPlayer> player);
    void ShowPreview(const engine::ImageRGBA& picture, const std::string& file);
    void SetInterfaceVisible(bool visible);

    engine::RoutineId polaroid_ = 0;
    int captures_ = 0;  // captures whose gallery answer has not come yet
    std::vector<int> listeners_;
};

class NormalMode_Share : public engine::Component {
  public:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void ClickShare();
    void LanguageUpdate() {}
    void ChoseLanguage() {}
    void OpenCloseSetting() {}

    static void Describe(engine::Schema<NormalMode_Share>& s) {
        s.op("ClickShare", &NormalMode_Share::ClickShare)
            .op("LanguageUpdate", &NormalMode_Share::LanguageUpdate)
            .op("ChoseLanguage", &NormalMode_Share::ChoseLanguage)
            .op("OpenCloseSetting", &NormalMode_Share::OpenCloseSetting);
    }

    static inline engine::Ref<NormalMode_Share> Instance;

  private:
    engine::Routine CaptureToFile();
    bool keptAwake_ = false;
};
