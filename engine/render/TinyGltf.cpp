// tinygltf's implementation, alone in this file: it takes long to compile and never changes.
#include <fstream>  // its writer needs this even without a file system of its own
#define TINYGLTF_IMPLEMENTATION
#include "engine/render/TinyGltf.h"
