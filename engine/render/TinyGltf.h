#pragma once
// tinygltf as this project builds it: no file system of its own (every external file goes through the
// loader's callbacks) and no image decoder of its own (pictures are decoded by the loader). Include
// this, never <tiny_gltf.h> directly, so every file sees the same configuration.
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_FS
#include <tiny_gltf.h>
