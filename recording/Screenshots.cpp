/*
 * Reads the finished screen into an image and passes it to the gallery, to a preview or to one
 * shared PNG in the temporary cache. One component flashes and saves straight to the gallery, one
 * adds a preview and media pickers, and one writes the shared file alone. Captures run as routines
 * that wait for the end of the frame before reading the screen. Gallery answers arrive through
 * callbacks, which hold weak-style references and check them where they need the component. The
 * shared file has a single name, so a later capture from either writer replaces it.
 */
#include "recording/Screenshots.h"

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Png.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/storage/Paths.h"
#include "platform/content/VideoPlayer.h"
#include "platform/gallery/Gallery.h"
#include "platform/gallery/ScreenshotPlugin.h"

namespace screenshots {

std::string LocalTimeStamp(std::time_t when) {
    // localtime_r fills this local struct rather than a static buffer, so calls on other threads
    // cannot disturb it. The text is 19 characters for a four-digit year, well within the buffer.
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d_%H-%M-%S", &local);
    return text;
}

bool CaptureScreen(engine::Engine& engine, engine::ImageRGBA& image) {
    // A read that succeeds but yields an image without area counts as a failure too, so callers go
    // on only with a picture that has pixels to save.
    if (!engine::Renderer::Of(engine).ReadScreen(image) || image.width <= 0 || image.height <= 0) {
        engine::Log::Error("The screen cannot be captured: nothing draws it");
        return false;
    }
    return true;
}

std::string SharedImagePath() {
    return engine::Paths::TemporaryCachePath() + "/" + kSharedFile;
}

namespace {

// "shared img.png", replaced whole by each capture.
void WriteShared(const engine::ImageRGBA& image) {
    engine::Paths::EnsureFolder(engine::Paths::TemporaryCachePath());
    engine::WritePng(SharedImagePath(), image);
}

}  // namespace
}  // namespace screenshots

// ---- NormalMode_ScreenShot ----

void NormalMode_ScreenShot::CaptureScreenshot() {
    // The flash goes on at once; the routine takes it off again after 0.1 s.
    if (auto* blink = Blink.get()) blink->SetActive(true);
    StartRoutine(FlashThenCapture());
}

engine::Routine NormalMode_ScreenShot::FlashThenCapture() {
    co_await engine::Seconds{0.1f};
    // The flash must be off before the wait for the end of the frame, or it would be part of the
    // picture.
    if (auto* blink = Blink.get()) blink->SetActive(false);
    takingScreenshot = true;
    co_await engine::EndOfFrame{};
    engine::ImageRGBA picture;
    if (screenshots::CaptureScreen(engine(), picture)) {
        // "{0}" is passed as an argument because fmt does not expand braces inside arguments. The
        // name therefore reaches the gallery with a literal {0} after "_Capture".
        const std::string name = fmt::format("{}_Capture{}_{}.png", screenshots::kProductName, "{0}",
                                             screenshots::LocalTimeStamp(screenshots::now()));
        const auto result = platform::Gallery::Of(engine()).SaveImageToGallery(
            picture, std::string(screenshots::kProductName) + " Captures", name);
        engine::Log::Info(std::string("Permission result: ") + platform::PermissionName(result));
    }
    // Reached after a failed capture as well, so the flag cannot stay set.
    takingScreenshot = false;
}

// ---- ScreenshotCodeGallery ----

void ScreenshotCodeGallery::Describe(engine::Schema<ScreenshotCodeGallery>& s) {
    s.field("hideGUI", &ScreenshotCodeGallery::hideGUI)
        .field("texture", &ScreenshotCodeGallery::texture)
        .field("console", &ScreenshotCodeGallery::console)
        .field("uis", &ScreenshotCodeGallery::uis)
        .field("screenshot", &ScreenshotCodeGallery::screenshot)
        .field("polaroidCG", &ScreenshotCodeGallery::polaroidCG);
    s.op("OnSaveScreenshotPress", &ScreenshotCodeGallery::OnSaveScreenshotPress)
        .op("OnSaveImagePress", &ScreenshotCodeGallery::OnSaveImagePress)
        .op("PickImage", &ScreenshotCodeGallery::PickImage)
        .op("PickVideo", &ScreenshotCodeGallery::PickVideo)
        .op("PickImageOrVideo", &ScreenshotCodeGallery::PickImageOrVideo);
}

void ScreenshotCodeGallery::Start() {
    if (auto* cg = polaroidCG.get()) cg->alpha = 0;
}

void ScreenshotCodeGallery::OnEnable() {
    auto& plugin = platform::ScreenshotPlugin::Instance();
    // The order of these two additions matters: OnDisable removes entry 0 from the screenshot
    // event and entry 1 from the saved event. The empty file name makes the preview use a sprite
    // without a file.
    listeners_.push_back(plugin.onScreenShotTaken.Add(
        [this](const engine::ImageRGBA& picture) { ShowPreview(picture, ""); }, *this));
    listeners_.push_back(plugin.onImageSaved.Add(
        [this](const std::string& path) {
            if (auto* c = console.get())
                c->SetText(c->text + "\n" + (texture ? texture->path : std::string()) +
                           " finished saving to " + path);
        },
        *this));
}

void ScreenshotCodeGallery::OnDisable() {
    auto& plugin = platform::ScreenshotPlugin::Instance();
    // A disable without a matching enable finds no entries and removes nothing. Clearing the list
    // afterwards keeps the count at two for the next enable.
    if (listeners_.size() == 2) {
        plugin.onScreenShotTaken.Remove(listeners_[0]);
        plugin.onImageSaved.Remove(listeners_[1]);
    }
    listeners_.clear();
}

void ScreenshotCodeGallery::SetInterfaceVisible(bool visible) {
    // Only the opacity changes; the groups stay active, and empty references are skipped.
    for (auto& group : uis)
        if (auto* g = group.get()) g->alpha = visible ? 1.0f : 0.0f;
}

void ScreenshotCodeGallery::OnSaveScreenshotPress() {
    StartRoutine(TakeScreenshotAndSave());
    // Hiding after the routine has started is early enough, since the routine reads the screen
    // only at the end of the frame.
    if (hideGUI) SetInterfaceVisible(false);
}

engine::Routine ScreenshotCodeGallery::TakeScreenshotAndSave() {
    // Counts captures from here until they fail or the gallery answers. After a failure the
    // interface returns only at zero: with two under way, the first failure leaves 1 and the
    // interface stays hidden for the other.
    ++captures_;
    co_await engine::EndOfFrame{};
    engine::ImageRGBA picture;
    const bool captured = screenshots::CaptureScreen(engine(), picture);
    co_await engine::EndOfFrame{};
    if (!captured) {
        --captures_;
        if (captures_ == 0) SetInterfaceVisible(true);
        co_return;
    }
    // Kept in a member because the gallery may answer after this routine has ended, and the
    // callback then needs the picture for the preview. A newer capture replaces it.
    currentTex = std::move(picture);
    screenshots::WriteShared(currentTex);
    const std::string shared = screenshots::SharedImagePath();
    engine::Ref<ScreenshotCodeGallery> self(this);
    const auto result = platform::Gallery::Of(engine()).SaveImageToGallery(
        currentTex, "3DAR Brevant", "Screenshot {0}.png",
        [self, shared](bool success, const std::string& path) {
            // The component may be gone by the time the gallery answers, so the callback goes
            // through the reference and not through a captured this.
            ScreenshotCodeGallery* me = self.get();
            if (!me) return;
            // Taken off before the outcome is looked at, so success and failure both release the
            // capture.
            --me->captures_;
            if (!success) {
                // The interface comes back whatever the gallery answers.
                engine::Log::Warning("The photo could not be saved to the gallery");
                if (me->captures_ == 0) me->SetInterfaceVisible(true);
                return;
            }
            (void)path;
            engine::Log::Info("\nScreenshot finished saving to " + shared);
            me->ShowPreview(me->currentTex, shared);
        });
    engine::Log::Info(std::string("Permission result: ") + platform::PermissionName(result));
    // A denied request gives its count back here. This relies on the callback not running for a
    // denial, since it would take off one more.
    if (result == platform::GalleryPermission::Denied) {
        --captures_;
        if (captures_ == 0) SetInterfaceVisible(true);
    }
}

void ScreenshotCodeGallery::ShowPreview(const engine::ImageRGBA& picture, const std::string& file) {
    if (auto* image = screenshot.get()) {
        std::string error;
        std::shared_ptr<engine::Sprite> sprite;
        if (!file.empty()) sprite = engine::Sprite::FromFile(file, "Screenshot", error);
        // With no file, or one that cannot be loaded, a bare sprite stands in, and the size below
        // comes from the picture in either case.
        if (!sprite) {
            sprite = std::make_shared<engine::Sprite>();
            sprite->path = "Screenshot";
        }
        sprite->width = picture.width;
        sprite->height = picture.height;
        image->sprite = sprite;
        image->color = engine::Color{1, 1, 1, 1};
    }
    SetInterfaceVisible(true);
    // Only the polaroid's own wait restarts: a capture still waiting for the gallery goes on.
    if (polaroid_) StopRoutine(polaroid_);
    polaroid_ = StartRoutine(ShowPolaroid());
}

engine::Routine ScreenshotCodeGallery::ShowPolaroid() {
    if (auto* c = console.get()) c->SetText("\nSaved photo to your library.");
    if (auto* cg = polaroidCG.get()) cg->alpha = 1;
    co_await engine::Seconds{3.0f};
    if (auto* cg = polaroidCG.get()) cg->alpha = 0;
    if (auto* c = console.get()) c->SetText("");
    // Forgets the finished routine, so the next preview does not try to stop it.
    polaroid_ = 0;
}

void ScreenshotCodeGallery::OnSaveImagePress() {
    // The picture is read again from its PNG on disk, so a texture without a file name cannot be
    // saved even if it holds pixels.
    if (!texture || texture->file.empty()) {
        engine::Log::Error("ScreenshotCodeGallery: there is no picture to save");
        return;
    }
    auto picture = engine::ReadPng(texture->file);
    if (!picture) return;
    const auto result =
        platform::ScreenshotPlugin::Instance().SaveImage(engine(), *picture, "MyImage", "MyImages", "png");
    engine::Log::Info(std::string("Permission result: ") + platform::PermissionName(result));
}

void ScreenshotCodeGallery::PickImage(int maxSize) {
    engine::Ref<ScreenshotCodeGallery> self(this);
    const auto result = platform::Gallery::Of(engine()).PickMedia(
        [self, maxSize](const std::optional<std::string>& path) {
            ScreenshotCodeGallery* me = self.get();
            engine::Log::Info("Image path: " + path.value_or(""));
            // No path means nothing was picked; the line above then logs an empty one.
            if (!me || !path) return;
            auto image = platform::Gallery::LoadImageAtPath(*path, maxSize);
            if (!image) {
                engine::Log::Info("Couldn't load texture from " + *path);
                return;
            }
            engine::Camera* camera = engine::Camera::Main(me->engine());
            engine::SceneObject* quad = me->engine().CreateObject("Picked image");
            auto* renderer = quad->AddComponent<engine::MeshRenderer>();
            renderer->shape = "Quad";
            renderer->UseShape();
            auto texture = std::make_shared<engine::Texture>();
            texture->width = image->width;
            texture->height = image->height;
            texture->pixels = std::move(image->pixels);
            renderer->material().SetTexture("_MainTex", texture);
            // Without a main camera the quad keeps the position and rotation it was created with.
            // Otherwise it sits 2.5 units ahead, turned the same way as the camera.
            if (camera) {
                const auto& t = camera->transform();
                quad->transform().SetPosition(t.position() + t.forward() * 2.5f);
                quad->transform().SetRotation(t.rotation());
            }
            // Width stays 1 and height follows the picture's proportions: 800 by 400 gives 0.5.
            // The casts prevent an integer division, which would give 0 here.
            quad->transform().localScale = {1, float(texture->height) / float(texture->width), 1};
            me->StartRoutine(me->DestroyAfter(engine::Ref<engine::SceneObject>(quad), 5.0f));
        },
        "", "image/*");
    engine::Log::Info(std::string("Permission result: ") + platform::PermissionName(result));
}

engine::Routine ScreenshotCodeGallery::DestroyAfter(engine::Ref<engine::SceneObject> quad, float seconds) {
    co_await engine::Seconds{seconds};
    // The reference is checked because the quad may have been destroyed during the wait.
    if (auto* q = quad.get()) engine().Destroy(q);
}

engine::Routine ScreenshotCodeGallery::DestroyWhenPlayed(engine::Ref<platform::VideoPlayer> player) {
    // Gives the player a frame to start; one that does not report playing yet would otherwise be
    // removed at once.
    co_await engine::NextFrame{};
    // A player that has vanished also ends the wait, so the routine cannot hang on it.
    engine::Until done{[player] { return !player || !player->isPlaying(); }};
    co_await done;
    // Removes the whole scene object made for the video, not just its player component.
    if (auto* p = player.get()) engine().Destroy(&p->object());
}

void ScreenshotCodeGallery::PickVideo() {
    engine::Ref<ScreenshotCodeGallery> self(this);
    const auto result = platform::Gallery::Of(engine()).PickMedia(
        [self](const std::optional<std::string>& path) {
            if (!path || !self) return;
            engine::Log::Info("Video path: " + *path);
            // Full screen: a player of its own over everything, gone when the video ends.
            engine::SceneObject* screen = self->engine().CreateObject("Full-screen video");
            auto* player = screen->AddComponent<platform::VideoPlayer>();
            player->SetUrl("file://" + *path);
            player->Play();
            self->StartRoutine(self->DestroyWhenPlayed(engine::Ref<platform::VideoPlayer>(player)));
        },
        "Select a video", "video/*");
    engine::Log::Info(std::string("Permission result: ") + platform::PermissionName(result));
}

void ScreenshotCodeGallery::PickImageOrVideo() {
    auto& gallery = platform::Gallery::Of(engine());
    // Where the gallery cannot offer images and videos together, no picker opens and nothing is
    // logged.
    if (!gallery.CanSelectMultipleMediaTypes()) return;
    // The callback captures nothing and only logs the kind of file, so it does not matter whether
    // this component still exists.
    const auto result = gallery.PickMedia(
        [](const std::optional<std::string>& path) {
            if (!path) return;
            engine::Log::Info("Media path: " + *path);
            switch (platform::Gallery::GetMediaTypeOfFile(*path)) {
                case platform::MediaType::Video:
                    engine::Log::Info("Picked video");
                    break;
                case platform::MediaType::Image:
                    engine::Log::Info("Picked image");
                    break;
                default:
                    engine::Log::Info("Probably picked something else");
            }
        },
        "Select an image or video", "");
    engine::Log::Info(std::string("Permission result: ") + platform::PermissionName(result));
}

// ---- NormalMode_Share ----

void NormalMode_Share::Awake() {
    // The first live instance wins; a later one destroys its own scene object and leaves Instance
    // untouched.
    if (Instance && Instance.get() != this) {
        engine().Destroy(&object());
        return;
    }
    Instance.Reset(this);
}

void NormalMode_Share::Start() {
    // A duplicate that still gets here before its destruction must not touch the screen setting.
    if (Instance.get() != this) return;
    // Remembers whether this component is the one that turned sleeping off. If it was off already,
    // the flag stays false and OnDestroy leaves the setting alone.
    keptAwake_ = !engine().screen().neverSleep;
    engine().screen().neverSleep = true;
}

void NormalMode_Share::OnDestroy() {
    if (keptAwake_) engine().screen().neverSleep = false;
}

void NormalMode_Share::ClickShare() {
    StartRoutine(CaptureToFile());
}

engine::Routine NormalMode_Share::CaptureToFile() {
    co_await engine::EndOfFrame{};
    engine::ImageRGBA picture;
    // A failed capture writes nothing, so the shared file from an earlier capture stays in place.
    if (screenshots::CaptureScreen(engine(), picture)) screenshots::WriteShared(picture);
}
