// The demo's models as the renderer draws them: a card's animated model seen through the AR camera.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/anim/Animation.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Model.h"
#include "engine/scene/SceneFile.h"
#include "tests/render/RenderTestSupport.h"

using namespace engine;
using namespace rendertest;

namespace {

struct ModelFrames : HeadlessScreen {};

// The box starts inside out, its minimum beyond any pixel and its maximum at -1, so the first
// pixel counted sets all four sides. On an empty screen it stays that way, with minX greater than
// maxX.
struct Drawn {
    int pixels = 0, greenish = 0;
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
};

Drawn NonBlack(const ImageRGBA& screen) {
    Drawn d;
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) {
            Pixel p = At(screen, x, y);
            // A pixel counts as drawn from a channel sum of 30: (10,10,9) passes for background,
            // (0,30,0) does not.
            if (p.r + p.g + p.b < 30) continue;
            ++d.pixels;
            // Green has to beat both other channels, so greys and ties are not counted.
            if (p.g > p.r && p.g > p.b) ++d.greenish;
            d.minX = std::min(d.minX, x), d.maxX = std::max(d.maxX, x);
            d.minY = std::min(d.minY, y), d.maxY = std::max(d.maxY, y);
        }
    return d;
}

}  // namespace

TEST_F(ModelFrames, TheTyrannosaurusStandsWhereItsCardPutsItAndMovesAsItBreathes) {
    // The template below names its component by the string "Model", so the types have to be
    // registered before it is turned into objects.
    RegisterEngineComponents();
    Open(320, 480);
    Camera* camera = AddCamera("ARCamera");
    camera->backgroundColor = {0, 0, 0, 1};
    camera->fieldOfView = 50;
    SceneObject* card = engine->CreateObject("Card");
    card->transform().localPosition = {0.0f, -0.04f, 0.3f};
    card->transform().SetLocalEulerAngles({-30, 20, 0});
    std::string error;
    auto templ = ParseSceneDocument(R"({"objects":[{"name":"Model","scale":[0.08,0.08,0.08],
        "components":[{"type":"Model","resourcePath":"Models/Tyrannosaurus"}]}]})",
                                    "trex.template.json", error);
    ASSERT_TRUE(templ) << error;
    // With the card as parent, the content takes on the card's position and tilt on top of its own
    // scale of 0.08.
    SceneObject* content = Instantiate(*engine, *templ, card);
    auto* model = content->GetComponent<Model>();
    ASSERT_TRUE(model && model->isLoaded());
    engine->Frame();
    ImageRGBA first = Screen();
    Drawn d = NonBlack(first);
    EXPECT_GT(d.pixels, 1500) << "the model covers a good part of the screen";
    // More than half of the drawn pixels must be green: of 1600 drawn, at least 801.
    EXPECT_GT(d.greenish * 2, d.pixels) << "a green dinosaur";

    // Every drawn pixel lies inside the screen box of the model's own vertices where the card placed them.
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    // Each vertex goes from its node's space to the world and on to the screen. This has to happen
    // before the frames further down, because the animation moves the nodes and the box would no
    // longer belong to the first picture.
    for (std::size_t i = 0; i < model->data()->nodes.size(); ++i) {
        SceneObject* node = model->NodeObject(int(i));
        int mesh = model->data()->nodes[i].mesh;
        if (!node || mesh < 0) continue;
        for (const auto& p : model->data()->meshes[std::size_t(mesh)].primitives)
            for (const Vec3& v : p.positions) {
                Vec3 s = camera->WorldToScreenPoint(node->transform().TransformPoint(v));
                minX = std::min(minX, s.x), maxX = std::max(maxX, s.x);
                minY = std::min(minY, s.y), maxY = std::max(maxY, s.y);
            }
    }
    // Two pixels of slack absorb the rounding at the edges. The checks bound the picture from
    // outside only; they do not ask it to fill the box.
    EXPECT_GE(d.minX, int(minX) - 2);
    EXPECT_LE(d.maxX, int(maxX) + 2);
    EXPECT_GE(d.minY, int(minY) - 2);
    EXPECT_LE(d.maxY, int(maxY) + 2);
    // Standing on its card, it reaches above the card's centre on the screen.
    Vec3 centre = camera->WorldToScreenPoint(card->transform().position());
    // Screen y grows downwards, so higher up means a smaller value.
    EXPECT_LT(float(d.minY), centre.y - 20);

    // Its idle animation turns its head and tail: the next picture differs.
    auto* idle = content->GetComponent<Animation>();
    ASSERT_TRUE(idle && idle->isPlaying());
    // 45 steps of 1/60 s make 0.75 s of animation.
    for (int i = 0; i < 45; ++i) engine->Frame(1.0f / 60);
    ImageRGBA later = Screen();
    int changed = 0;
    // Compares the green byte of each pixel alone, the strongest one on this model, and ignores
    // differences of 20 or less.
    for (std::size_t i = 0; i < later.pixels.size(); i += 4)
        if (std::abs(int(later.pixels[i + 1]) - int(first.pixels[i + 1])) > 20) ++changed;
    EXPECT_GT(changed, 50);
}
