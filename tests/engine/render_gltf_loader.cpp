/*
 * Builds small glTF models in memory, runs them through the loader and checks the engine-side data
 * or the error text. A test starts from a fixture, edits its JSON document or adds binary views,
 * and only then turns it into bytes with Glb() or Gltf(uri), because later edits would not be in
 * those bytes. Load() passes the bytes on with a reader that finds no neighbouring file; one test
 * writes real files and uses LoadGltfFile instead. Expected values follow one rule: the loader
 * mirrors z, so (x, y, z) becomes (x, y, -z) and each triangle's last two corners swap.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "engine/render/GltfLoader.h"
#include "tests/engine/GltfFixture.h"
#include "tests/support/TestSupport.h"

using namespace engine;
using namespace gltftest;
namespace fs = std::filesystem;

namespace {

// Loads bytes under the name "fixture.glb", which the loader puts at the front of its errors. Each
// request for a neighbouring file is answered with "not found" and, if asked is given, noted
// there, so a test can see which names got as far as the reader.
std::shared_ptr<ModelData> Load(const std::vector<std::byte>& bytes, std::string& error,
                                std::vector<std::string>* asked = nullptr) {
    SiblingReader none = [asked](const std::string& name) -> std::optional<std::vector<std::byte>> {
        if (asked) asked->push_back(name);
        return std::nullopt;
    };
    return LoadGltf(bytes, "fixture.glb", none, error);
}

void ExpectVec(Vec3 got, Vec3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
}

// A quad of two triangles with normals, its indices stored as `indexType` (0: none).
GltfFixture Quad(int indexType) {
    // Four corners of a unit square and the two triangles 0-1-2 and 0-2-3 that cover it,
    // counter-clockwise seen from +z.
    GltfFixture f;
    std::vector<float> corners = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    std::vector<std::uint32_t> order = {0, 1, 2, 0, 2, 3};
    std::vector<float> positions;
    // Without indices the file must spell out every corner, so the two shared ones are written
    // twice: 6 vertices instead of 4.
    if (indexType == 0)
        for (auto i : order)
            positions.insert(positions.end(), {corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]});
    else
        positions = corners;
    std::vector<float> normals;
    // One normal per vertex, counted from positions because that number depends on the index type.
    for (std::size_t i = 0; i < positions.size() / 3; ++i) normals.insert(normals.end(), {0, 0, 1});
    Json primitive = {
        {"attributes",
         {{"POSITION", f.Floats(positions, "VEC3", 3)}, {"NORMAL", f.Floats(normals, "VEC3", 3)}}}};
    // The indices are copied into the exact width the accessor declares, since the loader reads
    // them back by that component type.
    if (indexType == kUByte)
        primitive["indices"] =
            f.AddAccessor(std::vector<std::uint8_t>(order.begin(), order.end()), kUByte, "SCALAR", 1);
    if (indexType == kUShort)
        primitive["indices"] =
            f.AddAccessor(std::vector<std::uint16_t>(order.begin(), order.end()), kUShort, "SCALAR", 1);
    if (indexType == kUInt) primitive["indices"] = f.AddAccessor(order, kUInt, "SCALAR", 1);
    f.AddNode({{"name", "Quad"}, {"mesh", f.AddMesh(primitive)}});
    return f;
}

}  // namespace

TEST(GltfLoader, MeshesOfEveryIndexKindComeOutMirroredWithTheirWindingTurned) {
    for (int indexType : {0, kUByte, kUShort, kUInt}) {
        SCOPED_TRACE(indexType);
        std::string error;
        auto model = Load(Quad(indexType).Glb(), error);
        ASSERT_NE(model, nullptr) << error;
        ASSERT_EQ(model->meshes.size(), 1u);
        const MeshPrimitive& p = model->meshes[0].primitives[0];
        // The file without indices must come out with six as well, so the code after the loader
        // handles a single form.
        ASSERT_EQ(p.indices.size(), 6u);
        EXPECT_EQ(model->TriangleCount(), 2u);
        // Each triangle keeps its first corner and swaps the other two.
        const std::vector<Vec3> want = {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}};
        // Compares positions looked up through the indices, so the test holds however the vertices
        // are numbered. The first triangle 0-1-2 comes out as 0-2-1: (0,0,0), (1,1,0), (1,0,0).
        for (std::size_t i = 0; i < 6; ++i) ExpectVec(p.positions[p.indices[i]], want[i]);
        // The quad lies at z = 0, where mirroring changes no position, so the normals are what
        // show the flip here.
        for (const Vec3& n : p.normals) ExpectVec(n, {0, 0, -1});
    }
}

TEST(GltfLoader, MissingNormalsBecomeFlatNormalsFacingTheFront) {
    std::string error;
    auto model = Load(Triangle().Glb(), error);
    ASSERT_NE(model, nullptr) << error;
    const MeshPrimitive& p = model->meshes[0].primitives[0];
    ASSERT_EQ(p.normals.size(), p.positions.size());
    // The face looked at +z in the file: mirrored it looks at -z, and so does its normal.
    for (const Vec3& n : p.normals) ExpectVec(n, {0, 0, -1});
    for (const Vec3& v : p.positions) EXPECT_FLOAT_EQ(v.z, -1.0f);
    Vec3 a = p.positions[p.indices[0]], b = p.positions[p.indices[1]], c = p.positions[p.indices[2]];
    // The winding has to agree with the normal, by the same cross product that the built-in shapes
    // are tested with.
    EXPECT_GT(glm::dot(glm::cross(b - a, c - a), p.normals[0]), 0.0f);
}

// Covers both ways a node can state its pose, separate translation and rotation or a single
// matrix, along with parents, children and roots.
TEST(GltfLoader, NodeHierarchyWithTrsAndMatricesMirrorsWhatItPlaces) {
    GltfFixture f = Triangle();
    const float s = std::sqrt(0.5f);
    f.doc["nodes"][0]["translation"] = {1, 2, 3};
    f.doc["nodes"][0]["rotation"] = {0.2, s, 0.1, s};  // not normalised on purpose: read as its direction
    // Names node 1 before it is added on the next call; that is fine, as the document is only read
    // once Glb() runs.
    f.doc["nodes"][0]["children"] = {1};
    // Translation (4, 5, 6) and scale 2, column-major.
    f.AddNode({{"name", "Child"}, {"matrix", {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 4, 5, 6, 1}}});
    f.AddNode({{"name", "Other root"}});
    std::string error;
    auto model = Load(f.Glb(), error);
    ASSERT_NE(model, nullptr) << error;
    ASSERT_EQ(model->nodes.size(), 3u);
    // Node 1 is a child, so the roots are node 0 and the unattached node 2.
    EXPECT_EQ(model->roots, (std::vector<int>{0, 2}));
    EXPECT_EQ(model->nodes[0].children, (std::vector<int>{1}));
    EXPECT_EQ(model->nodes[1].parent, 0);
    EXPECT_EQ(model->nodes[1].name, "Child");
    ExpectVec(model->nodes[0].translation, {1, 2, -3});
    ExpectVec(model->nodes[1].translation, {4, 5, -6});
    // A size has no direction, so mirroring leaves the scale taken from the matrix as it is.
    ExpectVec(model->nodes[1].scale, {2, 2, 2});
    // Mirroring commutes with the rotation: rotating a mirrored point is mirroring the rotated point.
    Quat original = glm::normalize(Quat(s, 0.2f, s, 0.1f));
    // Quat takes w first, so (s, 0.2, s, 0.1) is the file's x, y, z, w = (0.2, s, 0.1, s). Several
    // points are tried because a single axis could hide a wrong sign.
    for (Vec3 p : {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0.3f, -0.5f, 2)}) {
        Vec3 inFile = original * p;
        ExpectVec(model->nodes[0].rotation * Vec3(p.x, p.y, -p.z), {inFile.x, inFile.y, -inFile.z});
    }
}

TEST(GltfLoader, JpegPicturesDecodeAsWell) {
    GltfFixture f = Triangle();
    auto jpeg = Jpeg(16, 8, 40, 200, 90);
    int view = f.AddView(jpeg.data(), jpeg.size());
    f.doc["images"] = {{{"bufferView", view}, {"mimeType", "image/jpeg"}}};
    std::string error;
    auto model = Load(f.Glb(), error);
    ASSERT_NE(model, nullptr) << error;
    ASSERT_EQ(model->images.size(), 1u);
    const ImageRGBA& image = model->images[0];
    EXPECT_EQ(image.width, 16);
    EXPECT_EQ(image.height, 8);
    ASSERT_EQ(image.pixels.size(), 16u * 8u * 4u);
    // Pixel 20 is column 4 of row 1 in a picture 16 wide, and + 1 picks its green byte. JPEG is
    // lossy, hence the tolerance of 8.
    EXPECT_NEAR(image.pixels[4 * 20 + 1], 200, 8);
    // JPEG carries no alpha, so the loader has to fill in opaque.
    EXPECT_EQ(image.pixels[4 * 20 + 3], 255);
}

TEST(GltfLoader, MaterialsKeepBaseColourTexturesAndFlags) {
    GltfFixture f = Triangle();
    auto png = Png(2, 3, 200, 10, 20);
    int view = f.AddView(png.data(), png.size());
    f.doc["images"] = {{{"bufferView", view}, {"mimeType", "image/png"}}};
    // glTF goes from material to texture to image: the material's index 0 names this texture,
    // whose source 0 names the picture.
    f.doc["textures"] = {{{"source", 0}}};
    f.doc["materials"] = {
        {{"name", "Skin"},
         {"pbrMetallicRoughness",
          {{"baseColorFactor", {0.5, 0.25, 1, 0.75}}, {"baseColorTexture", {{"index", 0}}}}},
         {"alphaMode", "BLEND"},
         {"doubleSided", true},
         {"extensions", {{"KHR_materials_unlit", Json::object()}}}}};
    f.doc["meshes"][0]["primitives"][0]["material"] = 0;
    std::vector<float> uvs = {0, 0, 1, 0, 0, 1};
    std::vector<std::uint8_t> colours = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255};
    f.doc["meshes"][0]["primitives"][0]["attributes"]["TEXCOORD_0"] = f.Floats(uvs, "VEC2", 2);
    int colour = f.AddAccessor(colours, kUByte, "VEC4", 4);
    // Marks the bytes as fractions, so that 255 reads as 1.0; the colours expected below depend on
    // it.
    f.doc["accessors"][colour]["normalized"] = true;
    f.doc["meshes"][0]["primitives"][0]["attributes"]["COLOR_0"] = colour;
    std::string error;
    auto model = Load(f.Glb(), error);
    ASSERT_NE(model, nullptr) << error;
    ASSERT_EQ(model->images.size(), 1u);
    const ImageRGBA& image = model->images[0];
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 3);
    ASSERT_EQ(image.pixels.size(), 2u * 3u * 4u);
    // Bytes 0 and 2 are red and blue of the first pixel, so a swapped channel order would be
    // noticed.
    EXPECT_EQ(image.pixels[0], 200);
    EXPECT_EQ(image.pixels[2], 20);
    ASSERT_EQ(model->materials.size(), 1u);
    const MaterialData& m = model->materials[0];
    EXPECT_EQ(m.baseColor, (Color{0.5f, 0.25f, 1, 0.75f}));
    EXPECT_EQ(m.baseColorTexture, 0);
    EXPECT_TRUE(m.unlit);
    EXPECT_TRUE(m.blend);
    EXPECT_TRUE(m.doubleSided);
    const MeshPrimitive& p = model->meshes[0].primitives[0];
    EXPECT_EQ(p.material, 0);
    ASSERT_EQ(p.colors.size(), p.positions.size());
    ASSERT_EQ(p.uvs.size(), p.positions.size());
    // Flat normals split the triangle's corners in their new order: red, blue, green.
    EXPECT_EQ(p.colors[p.indices[0]], (Color{1, 0, 0, 1}));
    EXPECT_EQ(p.colors[p.indices[1]], (Color{0, 0, 1, 1}));
    // The second corner is now the file's third, whose coordinates were (0, 1). They arrive
    // unchanged, so v is not flipped.
    EXPECT_EQ(p.uvs[p.indices[1]], Vec2(0, 1));
}

TEST(GltfLoader, NodeAnimationsKeepTheirTimesAndMirrorTheirValues) {
    GltfFixture f = Triangle();
    const float s = std::sqrt(0.5f);
    // Both samplers share these three key times. The moves are (0,0,0), (0,1,1) and (0,0,4); the
    // turns are 0, 90 and 180 degrees about y, as x, y, z, w.
    int times = f.Floats({0, 0.5f, 2}, "SCALAR", 1);
    int moves = f.Floats({0, 0, 0, 0, 1, 1, 0, 0, 4}, "VEC3", 3);
    int turns = f.Floats({0, 0, 0, 1, 0, s, 0, s, 0, 1, 0, 0}, "VEC4", 4);
    f.doc["animations"] = {{{"name", "Idle"},
                            {"samplers",
                             {{{"input", times}, {"output", moves}},
                              {{"input", times}, {"output", turns}, {"interpolation", "STEP"}}}},
                            {"channels",
                             {{{"sampler", 0}, {"target", {{"node", 0}, {"path", "translation"}}}},
                              {{"sampler", 1}, {"target", {{"node", 0}, {"path", "rotation"}}}},
                              {{"sampler", 0}, {"target", {{"node", 0}, {"path", "weights"}}}}}}}};
    std::string error;
    auto model = Load(f.Glb(), error);
    ASSERT_NE(model, nullptr) << error;
    ASSERT_EQ(model->animations.size(), 1u);
    const AnimationData& a = model->animations[0];
    EXPECT_EQ(a.name, "Idle");
    // The length is the time of the last key.
    EXPECT_FLOAT_EQ(a.length, 2.0f);
    ASSERT_EQ(a.channels.size(), 2u);  // morph weights have nothing to move
    EXPECT_EQ(a.channels[0].path, AnimPath::Translation);
    // This sampler names no interpolation, and glTF's default is linear.
    EXPECT_EQ(a.channels[0].interpolation, AnimInterpolation::Linear);
    EXPECT_EQ(a.channels[0].times, (std::vector<float>{0, 0.5f, 2}));
    // Translations are kept in a Vec4 with w at 0. Only z changes sign: (0, 1, 1) becomes (0, 1,
    // -1).
    EXPECT_EQ(a.channels[0].values[1], Vec4(0, 1, -1, 0));
    EXPECT_EQ(a.channels[0].values[2], Vec4(0, 0, -4, 0));
    EXPECT_EQ(a.channels[1].interpolation, AnimInterpolation::Step);
    EXPECT_EQ(a.channels[1].values[1], Vec4(0, -s, 0, s));  // (x, y, z, w) → (-x, -y, z, w)
    EXPECT_EQ(a.channels[1].values[2], Vec4(0, -1, 0, 0));
}

TEST(GltfLoader, ExternalFilesAreReadOnlyFromBesideTheModel) {
    testsupport::TempDir dir;
    GltfFixture f = Triangle();
    // The URI has %20 where the file on disk has a space, so the load succeeds only if the name is
    // decoded before it is opened.
    auto json = f.Gltf("parts/tri%20data.bin");
    fs::create_directories(dir.path / "model" / "parts");
    auto bin = f.BinBytes();
    // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
    // before the loader opens the file.
    std::ofstream(dir.path / "model" / "parts" / "tri data.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(bin.data()), std::streamsize(bin.size()));
    std::ofstream(dir.path / "model" / "tri.gltf", std::ios::binary)
        .write(reinterpret_cast<const char*>(json.data()), std::streamsize(json.size()));
    std::string error;
    auto model = LoadGltfFile(dir.path / "model" / "tri.gltf", error);
    ASSERT_NE(model, nullptr) << error;
    EXPECT_EQ(model->TriangleCount(), 1u);

    // The same bytes as a data: URI need no file at all.
    GltfFixture inline_ = Triangle();
    std::string base64;
    {
        static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const auto& b = inline_.bin;
        // Base64 by hand: three bytes make one 24-bit number, with zeros standing in for bytes
        // past the end.
        for (std::size_t i = 0; i < b.size(); i += 3) {
            std::uint32_t v = std::uint32_t(b[i]) << 16 | (i + 1 < b.size() ? b[i + 1] << 8 : 0) |
                              (i + 2 < b.size() ? b[i + 2] : 0);
            // Takes 6 bits at a time from the top, at shifts 18, 12, 6 and 0. If one byte is left
            // over, i + k <= size holds for k = 0 and 1, giving two characters and two '='; with
            // two bytes left it gives three and one.
            for (std::size_t k = 0; k < 4; ++k)
                base64 += i + k <= b.size() ? table[(v >> (18 - 6 * k)) & 63] : '=';
        }
    }
    std::vector<std::string> asked;
    model = Load(inline_.Gltf("data:application/octet-stream;base64," + base64), error, &asked);
    ASSERT_NE(model, nullptr) << error;
    // A data URI must be decoded in place, without asking the reader for anything.
    EXPECT_TRUE(asked.empty());
}

// Each row must be refused with a null model and an error containing the given text, which pins
// the reason and not just the failure.
TEST(GltfLoader, RefusesHostileFilesWithOneClearError) {
    // make is a function so that a row's bytes are built inside the loop, under that row's trace.
    struct Case {
        const char* name;
        std::function<std::vector<std::byte>()> make;
        const char* error;
    };
    // Finish() runs before the edit so that the edit finds a complete document, such as the buffer
    // entry whose byteLength one row overwrites. Rows that add binary data call Finish() again at
    // the end. The inner lambda copies edit because it outlives this call.
    auto edited = [](std::function<void(GltfFixture&)> edit) {
        return [edit] {
            GltfFixture f = Triangle();
            f.Finish();
            edit(f);
            return f.Glb();
        };
    };
    // For rows where only the buffer's URI matters. In one of them "%2e%2e" stands for "..", so
    // the folder check has to look at the decoded name.
    auto withUri = [](std::string uri) {
        return [uri] {
            GltfFixture f = Triangle();
            return f.Gltf(uri);
        };
    };
    const Case cases[] = {
        {"truncated",
         [] {
             // With the last 10 bytes gone, the lengths declared inside the file exceed what is
             // there.
             auto b = Triangle().Glb();
             b.resize(b.size() - 10);
             return b;
         },
         "truncated"},
        {"shorter than a header",
         [] {
             auto b = Triangle().Glb();
             // 14 bytes hold the 12-byte GLB header but not all of the 8-byte chunk header that
             // follows.
             b.resize(14);
             return b;
         },
         "shorter than its header"},
        {"not a model",
         [] {
             // Bytes that do not start like a GLB are taken as JSON text, so this fails as JSON.
             std::string s = "hello";
             std::vector<std::byte> b(s.size());
             std::memcpy(b.data(), s.data(), s.size());
             return b;
         },
         "unreadable JSON"},
        {"huge buffer", edited([](GltfFixture& f) { f.doc["buffers"][0]["byteLength"] = 1ull << 40; }),
         "declares 1099511627776 bytes"},
        {"view outside its buffer",
         edited([](GltfFixture& f) { f.doc["bufferViews"][0]["byteOffset"] = 1u << 30; }),
         "outside its buffer"},
        {"accessor past its view", edited([](GltfFixture& f) { f.doc["accessors"][0]["count"] = 1u << 30; }),
         "do not fit"},
        {"accessor offset past its view",
         edited([](GltfFixture& f) { f.doc["accessors"][0]["byteOffset"] = 32; }), "do not fit"},
        {"no such accessor",
         edited([](GltfFixture& f) { f.doc["meshes"][0]["primitives"][0]["attributes"]["POSITION"] = 9; }),
         "does not exist"},
        {"index past the vertices", edited([](GltfFixture& f) {
             // Only the first three indices count. The fourth rounds the data up to 8 bytes, a
             // multiple of four, so that 7, beyond the vertices 0 to 2, is the only thing wrong.
             int idx = f.AddAccessor(std::vector<std::uint16_t>{0, 1, 7, 0}, kUShort, "SCALAR", 1);
             f.doc["accessors"][idx]["count"] = 3;
             f.doc["meshes"][0]["primitives"][0]["indices"] = idx;
             f.Finish();
         }),
         "past the last of 3 vertices"},
        {"cycle", edited([](GltfFixture& f) {
             // B becomes node 1, so the links run 0 to 1 and back to 0.
             f.AddNode({{"name", "B"}, {"children", {0}}});
             f.doc["nodes"][0]["children"] = {1};
         }),
         "cycle"},
        {"own child", edited([](GltfFixture& f) { f.doc["nodes"][0]["children"] = {0}; }), "its own child"},
        {"two parents", edited([](GltfFixture& f) {
             // Nodes 1 and 2 both claim node 0, which would make the hierarchy something other
             // than a tree.
             f.AddNode({{"name", "B"}, {"children", {0}}});
             f.AddNode({{"name", "C"}, {"children", {0}}});
         }),
         "child of both"},
        {"too deep", edited([](GltfFixture& f) {
             // Links nodes 0 to 300 into a single chain of 301 levels. Without a depth limit, code
             // that walks children recursively could run out of stack.
             for (int i = 1; i <= 300; ++i) f.AddNode({{"name", "N"}});
             for (int i = 0; i < 300; ++i) f.doc["nodes"][i]["children"] = {i + 1};
         }),
         "deeper than 256"},
        {"picture too large", edited([](GltfFixture& f) {
             // One pixel too wide but only one high, so the limit has to apply to each side and
             // not to the area.
             auto png = Png(4097, 1, 1, 2, 3);
             int view = f.AddView(png.data(), png.size());
             f.doc["images"] = {{{"bufferView", view}, {"mimeType", "image/png"}}};
             f.Finish();
         }),
         "larger than 4096x4096"},
        {"picture not a PNG", edited([](GltfFixture& f) {
             // The declared mimeType says PNG, yet the error shows that the bytes themselves
             // decide.
             std::vector<std::uint8_t> junk(64, 7);
             int view = f.AddView(junk.data(), junk.size());
             f.doc["images"] = {{{"bufferView", view}, {"mimeType", "image/png"}}};
             f.Finish();
         }),
         "not a PNG or JPEG"},
        {"JPEG too large", edited([](GltfFixture& f) {
             // Here the height is too large; the error must quote the size it found.
             auto jpeg = Jpeg(8, 4100, 1, 2, 3);
             int view = f.AddView(jpeg.data(), jpeg.size());
             f.doc["images"] = {{{"bufferView", view}, {"mimeType", "image/jpeg"}}};
             f.Finish();
         }),
         "8x4100 picture, larger than 4096x4096"},
        {"JPEG broken", edited([](GltfFixture& f) {
             auto jpeg = Jpeg(8, 8, 1, 2, 3);
             // The start of the file is left alone so that it is still recognised as a JPEG and
             // fails in decoding, not earlier.
             for (std::size_t i = 20; i < 200 && i < jpeg.size(); ++i) jpeg[i] = 0xFF;
             int view = f.AddView(jpeg.data(), jpeg.size());
             f.doc["images"] = {{{"bufferView", view}, {"mimeType", "image/jpeg"}}};
             f.Finish();
         }),
         "unreadable JPEG"},
        {"one accessor reused by many meshes", edited([](GltfFixture& f) {
             // The 3000 points are stored once but used by 400 primitives, which makes 1,200,000
             // vertices, over the limit of 1,048,576. A small file can therefore ask for a lot of
             // memory, so the limit must count each use. Mode 0 draws points, so the limit cannot
             // be left to triangles alone.
             int pos = f.Floats(std::vector<float>(3 * 3000, 0.5f), "VEC3", 3);
             Json primitive = {{"attributes", {{"POSITION", pos}}}, {"mode", 0}};
             f.doc["meshes"][0]["primitives"] = Json::array();
             for (int i = 0; i < 400; ++i) f.doc["meshes"][0]["primitives"].push_back(primitive);
             f.Finish();
         }),
         "more than 1048576 vertices"},
        {"one picture reused many times", edited([](GltfFixture& f) {
             // Each picture is exactly at the allowed 4096x4096, so only the total over the model
             // can refuse this: three uses of one view decode to about 50 million pixels.
             auto png = Png(4096, 4096, 9, 9, 9);
             int view = f.AddView(png.data(), png.size());
             for (int i = 0; i < 3; ++i)
                 f.doc["images"].push_back({{"bufferView", view}, {"mimeType", "image/png"}});
             f.Finish();
         }),
         "picture pixels in one model"},
        {"parent folder", withUri("../secret.bin"), "outside the model's folder"},
        {"hidden parent folder", withUri("a/%2e%2e/%2E%2E/secret.bin"), "outside the model's folder"},
        {"absolute path", withUri("/etc/passwd"), "outside the model's folder"},
        {"web address", withUri("http://example.invalid/x.bin"), "only files beside the model"},
        {"external picture outside", edited([](GltfFixture& f) {
             f.doc["images"] = {{{"uri", "../face.png"}}};
         }),
         "outside the model's folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        std::vector<std::string> asked;
        auto model = Load(c.make(), error, &asked);
        EXPECT_EQ(model, nullptr);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // rfind with position 0 can match only at the start, so this checks that the error begins
        // with the file's name.
        EXPECT_EQ(error.rfind("fixture.glb: ", 0), 0u) << error;
        // Whatever the loader did ask for must already have passed the path check. Rows refused
        // before that point leave the list empty.
        for (const auto& name : asked) EXPECT_TRUE(IsPlainRelativePath(name)) << name;
    }
}
