/*
 * Builds the cube, quad and sphere in code and hands out shared, read-only models of them. A maker
 * fills one MeshPrimitive with positions, normals and texture coordinates, AddTriangle settles the
 * winding from an outward direction, and OneMesh wraps the result in a model with a single root
 * node. The enum overload of BuiltinMesh keeps the finished models in statics, and the name
 * overload goes through it.
 */
#include "engine/render/BuiltinMeshes.h"

#include <cmath>
#include <glm/geometric.hpp>

namespace engine {

namespace {

// Appends a triangle wound clockwise as seen from the side `outward` points to.
void AddTriangle(MeshPrimitive& p, std::uint32_t a, std::uint32_t b, std::uint32_t c, const Vec3& outward) {
    Vec3 n = glm::cross(p.positions[b] - p.positions[a], p.positions[c] - p.positions[a]);
    // The quad's first triangle has edges (0,1,0) and (1,1,0), whose cross product (0,0,-1) agrees
    // with its normal, so the order stays.
    if (glm::dot(n, outward) < 0) std::swap(b, c);
    p.indices.insert(p.indices.end(), {a, b, c});
}

std::shared_ptr<ModelData> OneMesh(const char* name, MeshPrimitive primitive) {
    auto model = std::make_shared<ModelData>();
    model->name = name;
    model->meshes.push_back(MeshData{name, {std::move(primitive)}});
    NodeData node;
    node.name = name;
    node.mesh = 0;
    model->nodes.push_back(node);
    model->roots.push_back(0);
    return model;
}

// A square face of a unit cube (or the quad) with normal `n`, spanned by `u` and `v`.
void AddFace(MeshPrimitive& p, Vec3 centre, Vec3 n, Vec3 u, Vec3 v) {
    // Taken before the corners are added, so the indices point at this face's own four vertices.
    // Faces share none, which keeps a cube's edges sharp.
    auto base = std::uint32_t(p.positions.size());
    const Vec2 corners[4] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}};
    for (const Vec2& c : corners) {
        p.positions.push_back(centre + u * c.x + v * c.y);
        p.normals.push_back(n);
        // The second coordinate runs against `v`: corner (-0.5, 0.5) gets (0, 0) and corner (-0.5,
        // -0.5) gets (0, 1).
        p.uvs.push_back({c.x + 0.5f, 0.5f - c.y});
    }
    AddTriangle(p, base, base + 1, base + 2, n);
    AddTriangle(p, base, base + 2, base + 3, n);
}

std::shared_ptr<const ModelData> MakeCube() {
    MeshPrimitive p;
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i)
        for (float sign : {-1.0f, 1.0f}) {
            Vec3 n = axes[i] * sign;
            // Both signs use the same `u` and `v`, so opposite faces come out with opposite
            // winding until AddTriangle corrects one.
            AddFace(p, n * 0.5f, n, axes[(i + 1) % 3], axes[(i + 2) % 3]);
        }
    return OneMesh("Cube", std::move(p));
}

std::shared_ptr<const ModelData> MakeQuad() {
    MeshPrimitive p;
    AddFace(p, {0, 0, 0}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0});
    return OneMesh("Quad", std::move(p));
}

std::shared_ptr<const ModelData> MakeSphere() {
    constexpr int kRings = 16, kSegments = 24;
    constexpr float kPi = 3.14159265358979f;
    MeshPrimitive p;
    for (int r = 0; r <= kRings; ++r) {
        float theta = kPi * float(r) / kRings;
        // One column more than there are segments: the last repeats the first one's positions with
        // a texture coordinate of 1, so the seam does not wrap back.
        for (int s = 0; s <= kSegments; ++s) {
            float phi = 2 * kPi * float(s) / kSegments;
            Vec3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            p.positions.push_back(n * 0.5f);
            p.normals.push_back(n);
            p.uvs.push_back({float(s) / kSegments, float(r) / kRings});
        }
    }
    for (int r = 0; r < kRings; ++r)
        for (int s = 0; s < kSegments; ++s) {
            // A row holds 25 vertices, so r = 1, s = 2 gives a = 27, b = 28, c = 52, d = 53.
            auto a = std::uint32_t(r * (kSegments + 1) + s), b = a + 1;
            auto c = a + kSegments + 1, d = c + 1;
            Vec3 mid = glm::normalize(p.positions[a] + p.positions[b] + p.positions[c] + p.positions[d]);
            // In the first ring a and b meet at the pole, in the last c and d do; the triangle
            // with no area is left out.
            if (r != 0) AddTriangle(p, a, b, c, mid);
            if (r != kRings - 1) AddTriangle(p, b, d, c, mid);
        }
    return OneMesh("Sphere", std::move(p));
}

}  // namespace

std::shared_ptr<const ModelData> BuiltinMesh(BuiltinShape shape) {
    static const auto cube = MakeCube();
    static const auto quad = MakeQuad();
    static const auto sphere = MakeSphere();
    switch (shape) {
        case BuiltinShape::Cube:
            return cube;
        case BuiltinShape::Quad:
            return quad;
        case BuiltinShape::Sphere:
            return sphere;
    }
    return cube;
}

std::shared_ptr<const ModelData> BuiltinMesh(std::string_view name) {
    if (name == "Cube") return BuiltinMesh(BuiltinShape::Cube);
    if (name == "Quad") return BuiltinMesh(BuiltinShape::Quad);
    if (name == "Sphere") return BuiltinMesh(BuiltinShape::Sphere);
    return nullptr;
}

}  // namespace engine
