/*
 * Gives render tests an engine wired to a headless window, so that they can build a small scene in
 * code and examine the pixels it produces. Open has to come first, because the other fixture
 * helpers use the engine it creates. After that a test adds cameras and cubes, runs frames on the
 * engine itself, and takes a copy of the picture to check single pixels against a colour.
 */
#pragma once
// A headless window drawing an engine's frames, and small helpers to look at the pixels.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "platform/window/Window.h"

namespace rendertest {

struct Pixel {
    int r, g, b, a;
};

// Rows follow each other without padding, four bytes per pixel: at width 360, pixel (2, 1) starts
// at byte (360 + 2) * 4 = 1448. The position is not checked against the size.
inline Pixel At(const engine::ImageRGBA& image, int x, int y) {
    const std::uint8_t* p = image.pixels.data() + (std::size_t(y) * image.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Each colour channel may differ by the tolerance on its own; alpha is not compared.
inline bool Near(Pixel p, int r, int g, int b, int tolerance = 6) {
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

// The window is declared first so that it outlives the engine, whose renderer holds GL objects.
struct HeadlessScreen : ::testing::Test {
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<engine::Engine> engine;

    void Open(int width, int height) {
        platform::WindowOptions options;
        options.width = width;
        options.height = height;
        options.headless = true;
        std::string error;
        window = platform::Window::Open(options, error);
        ASSERT_TRUE(window) << error;
        engine = std::make_unique<engine::Engine>();
        ASSERT_TRUE(window->Attach(*engine));
    }
    // Also works after an Open that failed early, when the engine is still null.
    void TearDown() override { engine.reset(); }

    engine::Renderer& renderer() { return engine::Renderer::Of(*engine); }
    engine::ImageRGBA Screen() {
        engine::ImageRGBA image;
        EXPECT_TRUE(renderer().ReadScreen(image));
        return image;
    }
    engine::Camera* AddCamera(const char* name, engine::Vec3 position = {0, 0, 0}) {
        engine::SceneObject* o = engine->CreateObject(name);
        o->transform().localPosition = position;
        return o->AddComponent<engine::Camera>();
    }
    // An unlit cube of one flat colour.
    engine::MeshRenderer* AddCube(const char* name, engine::Vec3 position, float size, engine::Color color,
                                  engine::SceneObject* parent = nullptr, int layer = 0) {
        engine::SceneObject* o = engine->CreateObject(name, parent);
        o->transform().localPosition = position;
        o->transform().localScale = {size, size, size};
        o->SetLayer(layer);
        auto* r = o->AddComponent<engine::MeshRenderer>();
        r->shape = "Cube";
        r->UseShape();
        r->material().lit = false;
        r->material().color = color;
        return r;
    }
};

}  // namespace rendertest
