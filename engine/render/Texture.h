#pragma once
// A picture on the CPU side that a render backend may upload: sprites, the glyph atlas, the camera
// image, a model's images. The backend keeps its GPU copy keyed by `id` and uploads again whenever
// `version` has changed since its last upload, so whoever changes `pixels` calls MarkChanged().
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Texture {
  public:
    Texture();
    Texture(int width, int height);  // transparent black

    std::uint64_t id() const { return id_; }
    std::uint64_t version() const { return version_; }
    void MarkChanged() { ++version_; }

    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // RGBA, row-major, top row first
    bool smooth = true;                // linear filtering; false draws texels as crisp squares

  private:
    static std::uint64_t NextId();
    std::uint64_t id_;
    std::uint64_t version_ = 1;
};

}  // namespace engine
