#pragma once
// glTF 2.0 models (.glb and .gltf) read into ModelData, converted to the engine's convention.
//
// A model file is outside input, so the reader refuses anything it cannot trust with one error that
// names the file: every size and offset is checked against the bytes really there before anything is
// allocated or read, indices must fall inside their mesh, the node graph must be a forest no deeper
// than kMaxNodeDepth, and pictures may not exceed kMaxImageSide on a side. Buffers and pictures kept
// outside the file are asked of `siblings` by a plain relative name (no "..", nothing absolute), so
// nothing outside the model's own folder is ever read; data: URIs are decoded in place. The totals
// below bound what a small file can make the reader allocate.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/render/ModelData.h"

namespace engine {

inline constexpr int kMaxNodeDepth = 256;
inline constexpr int kMaxImageSide = 4096;
// What one model may add up to, however often its parts reuse the same bytes (many meshes, pictures or
// animation channels may name one accessor or picture; each use is counted).
inline constexpr std::size_t kMaxModelVertices = 1 << 20;
inline constexpr std::size_t kMaxModelTriangles = 1 << 20;
inline constexpr std::size_t kMaxModelKeys = 1 << 20;
inline constexpr std::size_t kMaxModelPixels = 2 * std::size_t(kMaxImageSide) * kMaxImageSide;

// The bytes of the file `relative` beside the model; nullopt when there is none.
using SiblingReader = std::function<std::optional<std::vector<std::byte>>(const std::string& relative)>;

// `name` is the file's name for errors and ModelData::name. Binary (.glb) or JSON (.gltf) is told
// apart by the content. Null with `error` set when the model is refused.
std::shared_ptr<ModelData> LoadGltf(std::span<const std::byte> bytes, const std::string& name,
                                    const SiblingReader& siblings, std::string& error);

// A model file on disk; its external files are looked up in its own folder.
std::shared_ptr<ModelData> LoadGltfFile(const std::filesystem::path& file, std::string& error);

// True for a name that stays inside its folder: relative, without "..", not empty.
bool IsPlainRelativePath(const std::string& path);

}  // namespace engine
