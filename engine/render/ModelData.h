#pragma once
// A 3D model as read from a model file: plain data, no GL. GltfLoader fills it, already converted to
// the engine's convention (left-handed, y up, z forward; triangles wound clockwise seen from the
// front). The renderer uploads its meshes and images; the Model component turns its nodes into scene
// objects with a MeshRenderer each and plays its animations on their transforms.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

// Row-major, top row first, four bytes a pixel (R, G, B, A).
struct ImageRGBA {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

struct MeshPrimitive {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;           // one per position (flat normals when the file has none)
    std::vector<Vec2> uvs;               // empty, or one per position
    std::vector<Color> colors;           // empty, or one per position
    std::vector<std::uint32_t> indices;  // triangles
    int material = -1;                   // index into ModelData::materials; -1 is plain white, lit
};

struct MeshData {
    std::string name;
    std::vector<MeshPrimitive> primitives;
};

struct MaterialData {
    std::string name;
    Color baseColor;
    int baseColorTexture = -1;  // index into ModelData::images
    bool unlit = false;
    bool blend = false;  // alpha-blended rather than opaque
    bool doubleSided = false;
};

struct NodeData {
    std::string name;
    int parent = -1;
    std::vector<int> children;
    Vec3 translation{0, 0, 0};
    Quat rotation{1, 0, 0, 0};  // glm order: w, x, y, z
    Vec3 scale{1, 1, 1};
    int mesh = -1;  // index into ModelData::meshes
};

enum class AnimPath { Translation, Rotation, Scale };
enum class AnimInterpolation { Linear, Step };

struct AnimChannel {
    int node = -1;
    AnimPath path = AnimPath::Translation;
    AnimInterpolation interpolation = AnimInterpolation::Linear;
    std::vector<float> times;  // seconds, increasing
    std::vector<Vec4> values;  // x, y, z for translation and scale; x, y, z, w for rotation
};

struct AnimationData {
    std::string name;
    float length = 0;  // seconds
    std::vector<AnimChannel> channels;
};

struct ModelData {
    std::string name;
    std::vector<MeshData> meshes;
    std::vector<MaterialData> materials;
    std::vector<ImageRGBA> images;
    std::vector<NodeData> nodes;
    std::vector<int> roots;  // nodes without a parent, in file order
    std::vector<AnimationData> animations;
    std::size_t TriangleCount() const;
};

}  // namespace engine
