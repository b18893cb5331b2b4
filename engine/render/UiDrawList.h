#pragma once
// What the UI hands the render backend each frame: triangles in screen pixels (origin top left,
// y down), batched into commands that share a texture and a clip rectangle. The UI painter fills it
// from the canvases in their drawing order; the backend draws it over every camera's picture.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Texture.h"

namespace engine {

struct UiVertex {
    Vec2 position;  // screen pixels
    Vec2 uv;        // texture coordinates, 0..1, v down
    Color color;    // multiplies the texture's colour (premultiplied by nothing: plain RGBA)
};

struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;
};

struct UiDrawCommand {
    std::shared_ptr<Texture> texture;  // none draws the vertex colour alone
    UiRect clip;                       // pixels; width or height <= 0 means no clipping
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
};

struct UiDrawList {
    std::vector<UiVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<UiDrawCommand> commands;

    // Keeps the capacity, so a steady frame allocates nothing.
    void Clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
};

}  // namespace engine
