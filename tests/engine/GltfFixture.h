/*
 * Collects vertex and index bytes in one growing array while the JSON tree records where each
 * piece lies, then serialises both. A model is built bottom up: views and accessors, then the mesh
 * that refers to them, then the node that refers to the mesh, with each add method returning the
 * index the next step needs. The image helpers encode single-colour pictures in memory for use
 * alongside such a model.
 */
#pragma once
// Small glTF models made in code for the loader's tests: a JSON document and one binary buffer,
// written as .glb (the buffer as its binary chunk) or as .gltf (the buffer as a data: URI or a file).
#include <png.h>
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace gltftest {

using Json = nlohmann::json;

constexpr int kFloat = 5126, kUByte = 5121, kUShort = 5123, kUInt = 5125;

struct GltfFixture {
    Json doc = {{"asset", {{"version", "2.0"}}}};
    std::vector<std::uint8_t> bin;

    // Pads the start to a multiple of 4, so after a 6-byte view the next begins at 8 and floats
    // stay aligned. data must not point into bin, since the resize may move it.
    int AddView(const void* data, std::size_t bytes) {
        while (bin.size() % 4) bin.push_back(0);
        std::size_t offset = bin.size();
        bin.resize(offset + bytes);
        std::memcpy(bin.data() + offset, data, bytes);
        doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}});
        return int(doc["bufferViews"].size()) - 1;
    }
    // perElement must agree with type, as it turns values into elements: 9 floats as VEC3 with 3
    // per element give a count of 3.
    template <typename T>
    int AddAccessor(const std::vector<T>& values, int componentType, const char* type, int perElement) {
        int view = AddView(values.data(), values.size() * sizeof(T));
        doc["accessors"].push_back({{"bufferView", view},
                                    {"componentType", componentType},
                                    {"count", values.size() / std::size_t(perElement)},
                                    {"type", type}});
        return int(doc["accessors"].size()) - 1;
    }
    int Floats(const std::vector<float>& v, const char* type, int perElement) {
        return AddAccessor(v, kFloat, type, perElement);
    }
    // A mesh of one primitive; returns the mesh index.
    int AddMesh(Json primitive) {
        doc["meshes"].push_back({{"primitives", Json::array({std::move(primitive)})}});
        return int(doc["meshes"].size()) - 1;
    }
    int AddNode(Json node) {
        doc["nodes"].push_back(std::move(node));
        return int(doc["nodes"].size()) - 1;
    }
    // Records the size at this moment. Glb and Gltf call it only while doc has no buffers entry,
    // so add all data before the first output.
    void Finish() { doc["buffers"] = Json::array({{{"byteLength", bin.size()}}}); }

    std::vector<std::byte> Glb() {
        if (!doc.contains("buffers")) Finish();
        // Chunk lengths must be multiples of 4. Spaces keep the JSON valid, and the binary is
        // padded in a copy, so bin still matches its recorded byteLength.
        std::string json = doc.dump();
        while (json.size() % 4) json += ' ';
        std::vector<std::uint8_t> body = bin;
        while (body.size() % 4) body.push_back(0);
        std::vector<std::byte> out;
        auto u32 = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i) out.push_back(std::byte((v >> (8 * i)) & 0xFF));
        };
        u32(0x46546C67);
        u32(2);
        // Total length: 12 header bytes, 8 for each of the two chunk headers and both padded
        // bodies. 100 bytes of JSON and 36 of binary give 164.
        u32(std::uint32_t(12 + 8 + json.size() + 8 + body.size()));
        u32(std::uint32_t(json.size()));
        u32(0x4E4F534A);
        for (char c : json) out.push_back(std::byte(c));
        u32(std::uint32_t(body.size()));
        u32(0x004E4942);
        for (auto b : body) out.push_back(std::byte(b));
        return out;
    }
    // JSON with the buffer in a file of the given name (written by the caller).
    std::vector<std::byte> Gltf(const std::string& bufferUri) {
        if (!doc.contains("buffers")) Finish();
        doc["buffers"][0]["uri"] = bufferUri;
        std::string json = doc.dump();
        std::vector<std::byte> out(json.size());
        std::memcpy(out.data(), json.data(), json.size());
        return out;
    }
    std::vector<std::byte> BinBytes() const {
        std::vector<std::byte> out(bin.size());
        std::memcpy(out.data(), bin.data(), bin.size());
        return out;
    }
};

// A PNG of one colour.
inline std::vector<std::uint8_t> Png(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = r;
        pixels[i + 1] = g;
        pixels[i + 2] = b;
        pixels[i + 3] = 255;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // Without a buffer libpng only works out the size needed; the second call encodes and sets
    // size to the bytes written.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::vector<std::uint8_t> out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
    out.resize(size);
    return out;
}

// A JPEG of one colour.
inline std::vector<std::uint8_t> Jpeg(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // As out is null, libjpeg allocates the buffer and may replace it while growing, so out and
    // size are read only after jpeg_finish_compress.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, which must be set before, and they would
    // overwrite a quality set earlier.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(std::size_t(width) * 3);
    for (std::size_t x = 0; x < row.size(); x += 3) row[x] = r, row[x + 1] = g, row[x + 2] = b;
    while (info.next_scanline < info.image_height) {
        unsigned char* rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> bytes(out, out + size);
    free(out);
    return bytes;
}

// One triangle in glTF's own coordinates, counter-clockwise seen from +z.
inline GltfFixture Triangle() {
    GltfFixture f;
    // All three points have z = 1, so a loader that flips the z axis yields different positions.
    int pos = f.Floats({0, 0, 1, 1, 0, 1, 0, 1, 1}, "VEC3", 3);
    int mesh = f.AddMesh({{"attributes", {{"POSITION", pos}}}});
    f.AddNode({{"name", "Tri"}, {"mesh", mesh}});
    return f;
}

}  // namespace gltftest
