// The camera picture behind the AR scene: a card recognised in a camera frame carries a model that is
// drawn inside the card as the picture shows it, and the picture fills the screen cropped about its
// centre.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstring>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/tracking/DataSetFile.h"
#include "platform/tracking/Tracking.h"
#include "platform/tracking/vision/ViewGenerator.h"
#include "platform/tracking/vision/VisionBackend.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace engine;
using namespace rendertest;
using namespace platform;
using namespace platform::vision;

namespace {

bool InsideQuad(Vec2 p, const std::array<Vec2, 4>& q) {
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        Vec2 a = q[i], b = q[(i + 1) % 4];
        float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        if (s == 0) continue;
        if (sign == 0)
            sign = s;
        else if (s != sign)
            return false;
    }
    return true;
}

struct CameraPicture : HeadlessScreen {};

TEST_F(CameraPicture, ARecognisedCardCarriesItsModelInsideThePicturesCard) {
    testsupport::TempDir dir;
    cv::Mat card = GenerateCard(3);
    std::vector<uchar> png;
    cv::imencode(".png", card, png);
    TargetDefinition target;
    target.name = "Card";
    target.width = 0.1f;
    target.png.resize(png.size());
    std::memcpy(target.png.data(), png.data(), png.size());
    std::string error;
    ASSERT_TRUE(WriteDataSetPair(dir.path, "cards", {target}, error)) << error;

    cv::RNG rng(5);
    cv::Mat frame = ClutterImage({640, 480}, rng);
    cv::GaussianBlur(frame, frame, {0, 0}, 3.0);
    CardPlacement place;
    place.centre = {390, 150};  // off the centre, where a wrong field of view shows most
    place.area = 0.08;
    place.rotationDegrees = 12;
    place.tiltDegrees = 20;
    const auto corners = PlaceCard(card.size(), frame.size(), place);
    DrawCard(frame, card, corners);
    std::filesystem::create_directories(dir.path / "frames");
    for (int i = 0; i < 4; ++i) cv::imwrite(fmt::format("{}/frames/f{}.png", dir.path.string(), i), frame);

    Open(360, 640);  // portrait: the landscape picture is cropped at its sides
    RegisterTrackingComponents();
    auto& ar = TrackingController::Of(*engine);
    VisionBackendOptions options;
    options.source = (dir.path / "frames").string();
    ar.SetBackend(std::make_unique<VisionBackend>(*engine, options));
    SceneObject* arCamera = engine->CreateObject("ARCamera");
    arCamera->AddComponent<TrackingCamera>();
    Camera* camera = arCamera->AddComponent<Camera>();
    DataSet* dataSet = ar.imageTracker().CreateDataSet();
    ASSERT_TRUE(dataSet->Load((dir.path / "cards.xml").string()));
    ASSERT_TRUE(ar.imageTracker().ActivateDataSet(dataSet));
    ImageTarget* imageTarget = dataSet->targets().at(0);
    // A flat square lying on the card's middle.
    MeshRenderer* model = AddCube("Model", {0, 0.001f, 0}, 0.02f, {1, 0, 0, 1}, &imageTarget->object());
    model->object().transform().localScale = {0.02f, 0.002f, 0.02f};
    ASSERT_TRUE(engine->RunUntil([&] { return imageTarget->status() == TrackingStatus::Tracked; }, 2));
    engine->Frame();
    ASSERT_NE(camera->backgroundTexture, nullptr);
    ImageRGBA screen = Screen();

    // The picture, 640x480, fills 360x640: scaled by 640/480 and cropped to its middle 270 columns.
    const float scale = 640.0f / 480.0f, left = (640 - 480 * 360.0f / 640.0f) / 2;
    auto toScreen = [&](cv::Point2f p) { return Vec2{(p.x - left) * scale, p.y * scale}; };
    std::array<Vec2, 4> outline;
    for (int i = 0; i < 4; ++i) outline[i] = toScreen(corners[i]);
    int red = 0, outside = 0;
    Vec2 sum{0, 0};
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x)
            if (Near(At(screen, x, y), 255, 0, 0, 12)) {
                ++red;
                sum += Vec2{x + 0.5f, y + 0.5f};
                if (!InsideQuad({x + 0.5f, y + 0.5f}, outline)) ++outside;
            }
    ASSERT_GT(red, 100);
    EXPECT_EQ(outside, 0);
    // The square's middle is where the card's diagonals cross.
    Vec2 a = outline[0], b = outline[2], c = outline[1], d = outline[3];
    float t = ((c.x - a.x) * (d.y - c.y) - (c.y - a.y) * (d.x - c.x)) /
              ((b.x - a.x) * (d.y - c.y) - (b.y - a.y) * (d.x - c.x));
    Vec2 middle = a + (b - a) * t;
    Vec2 centroid = sum / float(red);
    EXPECT_NEAR(centroid.x, middle.x, 5);
    EXPECT_NEAR(centroid.y, middle.y, 5);

    // Away from the card the screen shows the picture itself.
    cv::Point2f far{left + 20, 30};
    Vec2 at = toScreen(far);
    cv::Vec3b bgr = frame.at<cv::Vec3b>(int(far.y), int(far.x));
    EXPECT_TRUE(Near(At(screen, int(at.x), int(at.y)), bgr[2], bgr[1], bgr[0], 24));
}

}  // namespace
