/*
 * Turns a glTF model, binary or text, into the engine's ModelData. LoadGltfFile reads the file and
 * supplies a reader for the files beside it; LoadGltf checks the container and the JSON, lets
 * tinygltf parse with the callbacks defined here, then has Convert copy pictures, materials,
 * meshes, nodes and animations in the engine's handedness. The checks must run before tinygltf
 * does. ReadContext carries the first refusal and the pixel total through the callbacks, while
 * Budget holds the totals during conversion. Problems found here are thrown as Refused and end as
 * an error text and a null result.
 */
#include "engine/render/GltfLoader.h"

#include <fmt/format.h>
#include <png.h>
// clang-format off
#include <cstdio>  // jpeglib.h needs FILE declared first
#include <jpeglib.h>
// clang-format on
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <fstream>
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/matrix_decompose.hpp>
#include <nlohmann/json.hpp>

#include "engine/render/TinyGltf.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr std::uint32_t kGlbMagic = 0x46546C67;  // "glTF"
constexpr std::uint32_t kChunkJson = 0x4E4F534A;
constexpr std::uint32_t kChunkBin = 0x004E4942;

// Thrown inside this file only, caught by LoadGltf and turned into its one error.
struct Refused {
    // The reason alone; LoadGltf puts the model's name in front of it.
    std::string message;
};

// Declared as not returning, so a function such as AccessorReader::Index may end in a refusal
// without a return value after it.
template <typename... Args>
[[noreturn]] void Refuse(fmt::format_string<Args...> format, Args&&... args) {
    throw Refused{fmt::format(format, std::forward<Args>(args)...)};
}

std::uint32_t ReadU32(const std::byte* p) {
    std::uint32_t v;
    // Copied rather than cast because the position in the file need not be aligned. The caller
    // must have made sure that four bytes are there.
    std::memcpy(&v, p, 4);
    return v;  // little-endian machines only, as glTF itself is
}

std::string PercentDecoded(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // An escape needs two hex digits after the percent sign; anything else is copied
        // unchanged. "a%20b" becomes "a b", while "50%" and "%zz" stay as they are.
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit((unsigned char)s[i + 1]) &&
            std::isxdigit((unsigned char)s[i + 2])) {
            out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool IsDataUri(const std::string& uri) {
    return uri.rfind("data:", 0) == 0;
}

// ---- before tinygltf reads anything ---------------------------------------------------------------

struct GlbParts {
    // A view into the caller's bytes, so it is valid only as long as they are.
    std::string_view json;
    std::size_t binSize = 0;
    // Tells an empty binary chunk from an absent one, which a size of 0 alone could not.
    bool hasBin = false;
};

GlbParts SplitGlb(std::span<const std::byte> bytes) {
    // The 12 byte file header and the 8 byte header of the first chunk. Passing this test also
    // keeps the later subtraction of 20 from wrapping.
    if (bytes.size() < 20) Refuse("a binary model shorter than its header ({} bytes)", bytes.size());
    std::uint32_t version = ReadU32(bytes.data() + 4), length = ReadU32(bytes.data() + 8);
    if (version != 2) Refuse("binary model version {} (only 2 is read)", version);
    if (length != bytes.size())
        Refuse("the binary model declares {} bytes but has {} (truncated or padded)", length, bytes.size());
    std::uint32_t jsonLength = ReadU32(bytes.data() + 12), jsonType = ReadU32(bytes.data() + 16);
    if (jsonType != kChunkJson) Refuse("the binary model does not start with its JSON chunk");
    if (jsonLength == 0 || jsonLength > bytes.size() - 20)
        Refuse("the JSON chunk declares {} bytes, more than the file holds", jsonLength);
    GlbParts parts;
    parts.json = {reinterpret_cast<const char*>(bytes.data() + 20), jsonLength};
    // The second chunk starts right behind the first: a JSON chunk of 100 bytes puts its header at
    // byte 120 and its data at byte 128.
    std::size_t next = 20 + std::size_t(jsonLength);
    // The binary chunk is optional. With fewer than 8 bytes left, or a chunk of another type here,
    // the model counts as having none, and CheckDocument then refuses a buffer that relies on it.
    if (next + 8 <= bytes.size()) {
        std::uint32_t binLength = ReadU32(bytes.data() + next), binType = ReadU32(bytes.data() + next + 4);
        if (binType == kChunkBin) {
            if (binLength > bytes.size() - next - 8)
                Refuse("the binary chunk declares {} bytes, more than the file holds", binLength);
            parts.binSize = binLength;
            parts.hasBin = true;
        }
    }
    return parts;
}

// Null means the key is absent, which is allowed; a value of another kind is refused. The pointer
// refers into `doc` and must not outlive it.
const Json* Array(const Json& doc, const char* key) {
    auto it = doc.find(key);
    if (it == doc.end()) return nullptr;
    if (!it->is_array()) Refuse("\"{}\" is not a list", key);
    return &*it;
}

std::uint64_t Unsigned(const Json& o, const char* key, std::uint64_t fallback, const std::string& where) {
    auto it = o.find(key);
    if (it == o.end()) return fallback;
    // The parser stores whole numbers of at least 0 as unsigned, so -1, 1.0 and "1" are all
    // refused here rather than converted.
    if (!it->is_number_unsigned()) Refuse("{}: \"{}\" is not a whole number of at least 0", where, key);
    return it->get<std::uint64_t>();
}

void CheckUri(const Json& o, const std::string& where) {
    auto it = o.find("uri");
    if (it == o.end()) return;
    if (!it->is_string()) Refuse("{}: \"uri\" is not text", where);
    std::string uri = it->get<std::string>();
    // A data URI carries its content inside the document, so there is no file name to check.
    if (IsDataUri(uri)) return;
    if (uri.find("://") != std::string::npos)
        Refuse("{} refers to \"{}\": only files beside the model are read", where, uri);
    // Checked in decoded form, because "%2e%2e/a.bin" would otherwise not show that it means
    // "../a.bin".
    if (!IsPlainRelativePath(PercentDecoded(uri)))
        Refuse("{} refers to \"{}\", outside the model's folder", where, uri);
}

// Checks what tinygltf itself trusts: buffer views inside their buffers (it reads pictures through them
// before any check of ours could run) and the names of external files.
void CheckDocument(std::string_view jsonText, const GlbParts* glb) {
    // The last argument turns exceptions off; malformed text then gives a discarded value, which
    // the next line refuses.
    Json doc = Json::parse(jsonText, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) Refuse("not a glTF document (unreadable JSON)");
    std::vector<std::uint64_t> bufferLengths;
    if (const Json* buffers = Array(doc, "buffers")) {
        for (std::size_t i = 0; i < buffers->size(); ++i) {
            const Json& b = (*buffers)[i];
            std::string where = fmt::format("buffers[{}]", i);
            if (!b.is_object()) Refuse("{} is not an object", where);
            CheckUri(b, where);
            std::uint64_t length = Unsigned(b, "byteLength", 0, where);
            if (!b.contains("uri")) {
                // Only the first buffer of a binary model may go without a "uri", since that is
                // the one the binary chunk fills.
                if (!glb || i != 0 || !glb->hasBin)
                    Refuse("{} has no data (no \"uri\" and no binary chunk)", where);
                if (length > glb->binSize)
                    Refuse("{} declares {} bytes but the binary chunk holds {}", where, length, glb->binSize);
            }
            // One entry is added per buffer, so positions here match the buffer numbers used by
            // the views below. These are declared lengths; AccessorReader compares again with the
            // bytes actually loaded.
            bufferLengths.push_back(length);
        }
    }
    if (const Json* views = Array(doc, "bufferViews")) {
        for (std::size_t i = 0; i < views->size(); ++i) {
            const Json& v = (*views)[i];
            std::string where = fmt::format("bufferViews[{}]", i);
            if (!v.is_object()) Refuse("{} is not an object", where);
            // The fallback is larger than any possible count, so a view without a "buffer" fails
            // the next test like one with a wrong number.
            std::uint64_t buffer = Unsigned(v, "buffer", ~0ull, where);
            if (buffer >= bufferLengths.size()) Refuse("{} names a buffer that does not exist", where);
            std::uint64_t offset = Unsigned(v, "byteOffset", 0, where);
            std::uint64_t length = Unsigned(v, "byteLength", 0, where);
            // Written as a subtraction because the sum of offset and length could wrap around. In
            // a buffer of 100 bytes, a view of 20 at 90 is refused since 20 exceeds the 10 that
            // remain.
            if (offset > bufferLengths[buffer] || length > bufferLengths[buffer] - offset)
                Refuse("{} ({} bytes at {}) lies outside its buffer of {} bytes", where, length, offset,
                       bufferLengths[buffer]);
        }
    }
    if (const Json* images = Array(doc, "images"))
        for (std::size_t i = 0; i < images->size(); ++i) {
            if (!(*images)[i].is_object()) Refuse("images[{}] is not an object", i);
            CheckUri((*images)[i], fmt::format("images[{}]", i));
        }
}

// ---- tinygltf's callbacks ------------------------------------------------------------------------

struct ReadContext {
    // Points at the function handed to LoadGltf, which stays alive for the whole parse.
    const SiblingReader* siblings = nullptr;
    std::string refused;     // the first file refused; tinygltf only warns about pictures it cannot read
    // Counts across all pictures of the model, so many moderate pictures are limited as well as
    // one large one.
    std::size_t pixels = 0;  // decoded so far
};

// What the model has made so far, against the totals one model may reach.
struct Budget {
    std::size_t vertices = 0, triangles = 0, keys = 0;

    // `used` never exceeds `limit`, so the subtraction cannot wrap: with 90 of 100 used, 10 more
    // pass and 11 are refused. Callers charge the budget before they allocate, so an oversized
    // count costs no memory.
    static void Take(std::size_t& used, std::size_t more, std::size_t limit, const char* what) {
        if (more > limit - used) Refuse("more than {} {} in one model", limit, what);
        used += more;
    }
};

// Lets "./skin.png" and "skin.png" ask the sibling reader for the same name. One leading "./" is
// removed, not a series of them.
std::string WithoutDotSlash(const std::string& path) {
    return path.rfind("./", 0) == 0 ? path.substr(2) : path;
}

bool FileExists(const std::string& path, void* user) {
    auto& ctx = *static_cast<ReadContext*>(user);
    std::string name = WithoutDotSlash(path);
    if (!IsPlainRelativePath(name)) {
        if (ctx.refused.empty()) ctx.refused = fmt::format("\"{}\" lies outside the model's folder", path);
        return false;
    }
    // Says yes to any acceptable name as long as there is a reader, without asking for the file. A
    // missing file comes to light in ReadWholeFile, which can record a precise reason.
    return ctx.siblings && *ctx.siblings;
}

std::string ExpandFilePath(const std::string& path, void*) {
    // Names are passed through untouched, so no home folder or environment variable is filled in.
    return path;
}

bool ReadWholeFile(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    auto& ctx = *static_cast<ReadContext*>(user);
    std::string name = WithoutDotSlash(path);
    // The name is tested again because this callback hands it straight to the reader and does not
    // depend on FileExists having been called first.
    if (!IsPlainRelativePath(name) || !ctx.siblings || !*ctx.siblings) return false;
    auto bytes = (*ctx.siblings)(name);
    if (!bytes) {
        // The first refusal is kept, as later ones are often its consequences.
        if (ctx.refused.empty())
            ctx.refused = fmt::format("the file \"{}\" beside the model is missing", name);
        if (err) *err = "missing";
        return false;
    }
    out->resize(bytes->size());
    if (!bytes->empty()) std::memcpy(out->data(), bytes->data(), bytes->size());
    return true;
}

// Fills the write slot of tinygltf's callback set; it refuses every request.
bool WriteWholeFile(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err = "models are never written";
    return false;
}

struct JpegErrors {
    // Must stay the first member: OnJpegError gets a pointer to this field and casts it back to
    // the whole struct.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = "";
    std::vector<unsigned char> row;  // here rather than on the stack: a long jump may leave a local stale
};

// The library's own handler ends the process, and one that returned would let decoding go on in a
// broken state. This one saves the text and jumps back to the setjmp in DecodeJpeg.
void OnJpegError(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    info->err->format_message(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Decodes a JPEG into RGBA, the size checked from its header before any pixel is decoded; "" or why not.
std::string DecodeJpeg(const unsigned char* bytes, int size, tinygltf::Image& image,
                       const std::function<bool(std::size_t, std::size_t)>& withinTotal) {
    // Zeroed so that destroying it after a failure in the create call finds nothing to free.
    jpeg_decompress_struct info{};
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnJpegError;
    errors.manager.output_message = [](j_common_ptr) {
    };  // warnings (a short file) are not our log's business
    std::vector<unsigned char>& row = errors.row;
    // Gives 0 when first passed and a nonzero value when OnJpegError jumps back. It has to come
    // before the first library call that can fail, so all of them have somewhere to land.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        image.image.clear();
        return fmt::format("unreadable JPEG ({})", errors.message);
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
    // Reads up to the picture's size without decoding pixels, which lets both limits below be
    // tested before memory is taken for them.
    jpeg_read_header(&info, TRUE);
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > unsigned(kMaxImageSide) ||
        info.image_height > unsigned(kMaxImageSide)) {
        std::string why = fmt::format("a {}x{} picture, larger than {}x{}", info.image_width,
                                      info.image_height, kMaxImageSide, kMaxImageSide);
        jpeg_destroy_decompress(&info);
        return why;
    }
    if (!withinTotal(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return fmt::format("more than {} picture pixels in one model", kMaxModelPixels);
    }
    // Fixes the output at three bytes per pixel, which the copying loop below relies on.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const std::size_t width = info.output_width, height = info.output_height;
    // Filling with 255 also sets the alpha, since the loop below writes the three colour bytes
    // alone.
    image.image.assign(width * height * 4, 255);
    row.resize(width * std::size_t(info.output_components));
    while (info.output_scanline < info.output_height) {
        // Read before the call below, which advances the counter. With a width of 10, pixel x = 3
        // of row 2 starts at byte (2 * 10 + 3) * 4 = 92.
        std::size_t y = info.output_scanline;
        unsigned char* rows[] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        for (std::size_t x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                image.image[(y * width + x) * 4 + std::size_t(c)] = row[x * 3 + std::size_t(c)];
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    image.width = int(width);
    image.height = int(height);
    return "";
}

// PNG through libpng's simplified reader and JPEG through libjpeg; the size is checked from the header
// before decoding.
bool DecodeImage(tinygltf::Image* image, const int index, std::string* err, std::string*, int, int,
                 const unsigned char* bytes, int size, void* user) {
    auto& ctx = *static_cast<ReadContext*>(user);
    // The reason goes into the context as well as into `err`, because tinygltf may carry on after
    // a picture fails; LoadGltf looks at the context afterwards and refuses the model.
    auto fail = [&](std::string message) {
        if (ctx.refused.empty()) ctx.refused = fmt::format("images[{}]: {}", index, message);
        if (err) *err += message + "\n";
        return false;
    };
    // Both decoders deliver four channels of 8 bits. Convert tests for exactly that and leaves a
    // picture in any other form empty.
    auto done = [&] {
        image->component = 4;
        image->bits = 8;
        image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
        return true;
    };
    auto withinTotal = [&](std::size_t w, std::size_t h) {
        // The sides were limited before this is called, and the running total never passes the
        // maximum, so the subtraction cannot wrap. Pixels are charged before decoding.
        if (w * h > kMaxModelPixels - ctx.pixels) return false;
        ctx.pixels += w * h;
        return true;
    };
    // The format is recognised by its first bytes; the type named in the document plays no part.
    if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
        std::string why = DecodeJpeg(bytes, size, *image, withinTotal);
        return why.empty() ? done() : fail(why);
    }
    // The size is tested first because the signature check reads 8 bytes.
    if (size < 8 || png_sig_cmp(bytes, 0, 8) != 0) return fail("not a PNG or JPEG picture");
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    // Reads the header alone and leaves the size in `png`, so the limits can be applied before the
    // pixel buffer exists.
    if (!png_image_begin_read_from_memory(&png, bytes, std::size_t(size)))
        return fail(fmt::format("unreadable PNG ({})", png.message));
    if (png.width == 0 || png.height == 0 || png.width > kMaxImageSide || png.height > kMaxImageSide) {
        int w = int(png.width), h = int(png.height);
        // Between the begin and finish calls libpng holds state of its own, so leaving early has
        // to free it. The finish call frees it whether or not it succeeds.
        png_image_free(&png);
        return fail(fmt::format("a {}x{} picture, larger than {}x{}", w, h, kMaxImageSide, kMaxImageSide));
    }
    if (!withinTotal(png.width, png.height)) {
        png_image_free(&png);
        return fail(fmt::format("more than {} picture pixels in one model", kMaxModelPixels));
    }
    // Makes libpng convert grey, palette and 16 bit pictures to 8 bit RGBA. It has to be set
    // before the size is asked for, since PNG_IMAGE_SIZE is worked out from the format.
    png.format = PNG_FORMAT_RGBA;
    image->image.resize(PNG_IMAGE_SIZE(png));
    // A row stride of 0 means rows packed without gaps, matching the buffer size computed above.
    if (!png_image_finish_read(&png, nullptr, image->image.data(), 0, nullptr)) {
        image->image.clear();
        return fail(fmt::format("unreadable PNG ({})", png.message));
    }
    image->width = int(png.width);
    image->height = int(png.height);
    return done();
}

// ---- reading accessors ---------------------------------------------------------------------------

int ComponentCount(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR:
            return 1;
        case TINYGLTF_TYPE_VEC2:
            return 2;
        case TINYGLTF_TYPE_VEC3:
            return 3;
        case TINYGLTF_TYPE_VEC4:
            return 4;
        default:
            return 0;  // matrices: nothing here reads them
    }
}

// Bytes per component, again with 0 standing for a type that cannot be read.
int ComponentSize(int componentType) {
    switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            return 2;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT:
            return 4;
        default:
            return 0;
    }
}

// One accessor checked against the bytes really there, read as floats (normalised integers become 0..1
// or -1..1) or as whole numbers.
class AccessorReader {
  public:
    // Follows the accessor to its view and buffer and checks every step, so Float and Index can
    // read without tests of their own. In return their callers must keep the element below count()
    // and the component below components().
    AccessorReader(const tinygltf::Model& m, int index, const std::string& what) : what_(what) {
        if (index < 0 || std::size_t(index) >= m.accessors.size())
            Refuse("{} names accessor {}, which does not exist", what, index);
        const auto& a = m.accessors[std::size_t(index)];
        what_ = fmt::format("{} (accessor {})", what, index);
        components_ = ComponentCount(a.type);
        componentSize_ = ComponentSize(a.componentType);
        componentType_ = a.componentType;
        normalized_ = a.normalized;
        count_ = a.count;
        if (components_ == 0 || componentSize_ == 0) Refuse("{}: unsupported element type", what_);
        // A sparse accessor lists replacements for some of its values; reading it plainly would
        // give the values without them.
        if (a.sparse.isSparse) Refuse("{}: sparse accessors are not read", what_);
        if (a.bufferView < 0 || std::size_t(a.bufferView) >= m.bufferViews.size())
            Refuse("{}: no buffer view holds its data", what_);
        const auto& view = m.bufferViews[std::size_t(a.bufferView)];
        if (view.buffer < 0 || std::size_t(view.buffer) >= m.buffers.size())
            Refuse("{}: its buffer view names no buffer", what_);
        // The loaded bytes, not the length the document declares; the two can differ for an
        // external file.
        const auto& buffer = m.buffers[std::size_t(view.buffer)].data;
        if (view.byteOffset > buffer.size() || view.byteLength > buffer.size() - view.byteOffset)
            Refuse("{}: its buffer view lies outside its buffer", what_);
        std::size_t element = std::size_t(components_) * std::size_t(componentSize_);
        // A stride of 0 means tightly packed elements, so three floats advance by 12 bytes. A
        // larger stride skips over data interleaved with them.
        stride_ = view.byteStride ? view.byteStride : element;
        if (stride_ < element) Refuse("{}: a stride of {} bytes for elements of {}", what_, stride_, element);
        // An empty accessor is left out because `count_ - 1` would wrap around.
        if (count_ > 0) {
            // The last element's end, computed without overflow, must stay inside the view.
            std::size_t span = view.byteLength;
            // The division bounds the count first, so the product and sum after it cannot
            // overflow. Take a view of 100 bytes, offset 4, stride 16 and elements of 12: six
            // elements end at 4 + 80 + 12 = 96 and fit, seven end at 112 and are refused.
            if (a.byteOffset > span || count_ - 1 > (span - a.byteOffset) / stride_ ||
                a.byteOffset + (count_ - 1) * stride_ + element > span)
                Refuse("{}: {} elements of {} bytes do not fit in its buffer view of {} bytes", what_, count_,
                       element, span);
        }
        // Points into the model's buffer, so the reader must not outlive the model it was made
        // from.
        data_ = buffer.data() + view.byteOffset + a.byteOffset;
    }

    std::size_t count() const { return count_; }
    int components() const { return components_; }
    const std::string& what() const { return what_; }

    // States what the caller can use: the permitted component counts, then either floats alone or
    // floats and normalised integers. Without the second test, plain integers would be scaled by
    // Float as if they were normalised.
    void Expect(std::initializer_list<int> components, bool floatsOnly) const {
        if (std::find(components.begin(), components.end(), components_) == components.end())
            Refuse("{}: {} components per element is not what it holds", what_, components_);
        if (floatsOnly && componentType_ != TINYGLTF_COMPONENT_TYPE_FLOAT)
            Refuse("{}: its values must be floats", what_);
        if (!floatsOnly && componentType_ != TINYGLTF_COMPONENT_TYPE_FLOAT && !normalized_)
            Refuse("{}: integer values must be normalised", what_);
    }

    float Float(std::size_t i, int c) const {
        // For stride 12 and 4 byte components, component 1 of element 2 is at byte 2 * 12 + 4 =
        // 28.
        const unsigned char* p = data_ + i * stride_ + std::size_t(c) * std::size_t(componentSize_);
        switch (componentType_) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float v;
                std::memcpy(&v, p, 4);
                // Infinities and NaN become 0, so one bad value cannot spread through positions,
                // normals or key times.
                return std::isfinite(v) ? v : 0.0f;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return float(*p) / 255.0f;
            case TINYGLTF_COMPONENT_TYPE_BYTE:
                // The signed range has one more step below zero than above: -128 / 127 is about
                // -1.008 and is held at -1.
                return std::max(float(std::int8_t(*p)) / 127.0f, -1.0f);
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t v;
                std::memcpy(&v, p, 2);
                return float(v) / 65535.0f;
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                std::int16_t v;
                std::memcpy(&v, p, 2);
                return std::max(float(v) / 32767.0f, -1.0f);
            }
            default:
                return 0;
        }
    }

    // Gives the stored whole number without scaling. The width is widened to 32 bits, and signed
    // or float types are refused because they cannot serve as indices.
    std::uint32_t Index(std::size_t i) const {
        const unsigned char* p = data_ + i * stride_;
        switch (componentType_) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return *p;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t v;
                std::memcpy(&v, p, 2);
                return v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                std::uint32_t v;
                std::memcpy(&v, p, 4);
                return v;
            }
            default:
                Refuse("{}: indices must be unsigned bytes, shorts or ints", what_);
        }
    }

  private:
    std::string what_;
    const unsigned char* data_ = nullptr;
    std::size_t count_ = 0, stride_ = 0;
    int components_ = 0, componentSize_ = 0, componentType_ = 0;
    bool normalized_ = false;
};

// ---- conversion to the engine's convention ---------------------------------------------------------
// glTF is right-handed with z towards the viewer; the engine is left-handed with z forward. Mirroring
// z maps one onto the other: positions, normals and translations negate z, rotations negate their x and
// y parts, and every triangle's winding turns around.

Vec3 Mirrored(Vec3 v) {
    // (1, 2, 3) becomes (1, 2, -3). Applying it twice gives the original back.
    return {v.x, v.y, -v.z};
}
Quat Mirrored(Quat q) {
    // The constructor takes w first. A turn about z keeps its sense under the mirroring, while
    // turns about x and y reverse.
    return Quat(q.w, -q.x, -q.y, q.z);
}

// Brings every triangle mode into one form, three indices per triangle, still in glTF's winding;
// ReadPrimitive turns it around afterwards. Strips and fans of fewer than three indices give an
// empty list.
std::vector<std::uint32_t> TriangleIndices(const tinygltf::Primitive& p, std::vector<std::uint32_t> list) {
    std::vector<std::uint32_t> out;
    switch (p.mode) {
        case TINYGLTF_MODE_TRIANGLES:
            if (list.size() % 3 != 0)
                Refuse("a triangle list of {} indices (not a multiple of 3)", list.size());
            return list;
        case TINYGLTF_MODE_TRIANGLE_STRIP:
            for (std::size_t i = 2; i < list.size(); ++i) {
                // Neighbouring triangles in a strip alternate in winding, so every second one has
                // its last two corners exchanged: 0, 1, 2, 3 gives (0, 1, 2) and (1, 3, 2).
                bool even = i % 2 == 0;
                out.insert(out.end(),
                           {list[i - 2], even ? list[i - 1] : list[i], even ? list[i] : list[i - 1]});
            }
            return out;
        // All triangles share the first vertex: 0, 1, 2, 3 gives (0, 1, 2) and (0, 2, 3).
        case TINYGLTF_MODE_TRIANGLE_FAN:
            for (std::size_t i = 2; i < list.size(); ++i)
                out.insert(out.end(), {list[0], list[i - 1], list[i]});
            return out;
        default:
            return {};  // points and lines have nothing to draw as a surface
    }
}

// Reads one drawable part of a mesh. Positions come first because their count is what the other
// attributes and the indices are checked against; triangles follow, then flat normals if the file
// has none, and the material last.
MeshPrimitive ReadPrimitive(const tinygltf::Model& m, const tinygltf::Primitive& p, const std::string& where,
                            Budget& budget) {
    MeshPrimitive out;
    auto attribute = [&](const char* name) {
        auto it = p.attributes.find(name);
        // -1 marks an absent attribute. Apart from the positions all of them are optional, and
        // their lists then stay empty.
        return it == p.attributes.end() ? -1 : it->second;
    };
    int position = attribute("POSITION");
    if (position < 0) Refuse("{} has no POSITION", where);
    AccessorReader positions(m, position, where + " POSITION");
    positions.Expect({3}, true);
    std::size_t n = positions.count();
    // Charged before the list is sized, so a huge declared count is refused without allocating for
    // it.
    Budget::Take(budget.vertices, n, kMaxModelVertices, "vertices");
    out.positions.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        out.positions[i] =
            Mirrored(Vec3(positions.Float(i, 0), positions.Float(i, 1), positions.Float(i, 2)));

    // Attributes are parallel lists addressed by the same vertex number, so a shorter one would be
    // read past its end.
    auto sameCount = [&](const AccessorReader& r) {
        if (r.count() != n) Refuse("{} has {} elements for {} positions", r.what(), r.count(), n);
    };
    if (int normal = attribute("NORMAL"); normal >= 0) {
        AccessorReader normals(m, normal, where + " NORMAL");
        normals.Expect({3}, true);
        sameCount(normals);
        out.normals.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            out.normals[i] = Mirrored(Vec3(normals.Float(i, 0), normals.Float(i, 1), normals.Float(i, 2)));
    }
    if (int uv = attribute("TEXCOORD_0"); uv >= 0) {
        AccessorReader uvs(m, uv, where + " TEXCOORD_0");
        // Texture coordinates may be floats or normalised integers, unlike positions and normals,
        // which must be floats.
        uvs.Expect({2}, false);
        sameCount(uvs);
        out.uvs.resize(n);
        for (std::size_t i = 0; i < n; ++i) out.uvs[i] = Vec2(uvs.Float(i, 0), uvs.Float(i, 1));
    }
    if (int color = attribute("COLOR_0"); color >= 0) {
        AccessorReader colors(m, color, where + " COLOR_0");
        colors.Expect({3, 4}, false);
        sameCount(colors);
        out.colors.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            out.colors[i] = Color{colors.Float(i, 0), colors.Float(i, 1), colors.Float(i, 2),
                                  colors.components() == 4 ? colors.Float(i, 3) : 1.0f};
    }

    // The triangles are counted before any index is read: strips and fans make one per index after two.
    auto countTriangles = [&](std::size_t indexCount) {
        // Seven indices make 2 triangles as a list and 5 as a strip or fan. Points and lines count
        // as none, in step with TriangleIndices.
        std::size_t triangles =
            p.mode == TINYGLTF_MODE_TRIANGLES ? indexCount / 3
            : (p.mode == TINYGLTF_MODE_TRIANGLE_STRIP || p.mode == TINYGLTF_MODE_TRIANGLE_FAN)
                ? (indexCount > 2 ? indexCount - 2 : 0)
                : 0;
        Budget::Take(budget.triangles, triangles, kMaxModelTriangles, "triangles");
        // Flat shading gives every triangle three new vertices, charged on top of the ones read. A
        // square of 4 vertices and 2 triangles without normals therefore takes 4 + 6 = 10.
        if (out.normals.empty()) Budget::Take(budget.vertices, triangles * 3, kMaxModelVertices, "vertices");
    };
    std::vector<std::uint32_t> list;
    if (p.indices >= 0) {
        AccessorReader indices(m, p.indices, where + " indices");
        if (indices.components() != 1) Refuse("{}: indices must be scalars", indices.what());
        countTriangles(indices.count());
        list.resize(indices.count());
        for (std::size_t i = 0; i < list.size(); ++i) {
            list[i] = indices.Index(i);
            // Everything after this looks vertices up by index without another test, so no index
            // at or past the vertex count may get through.
            if (list[i] >= n)
                Refuse("{}: index {} is past the last of {} vertices", indices.what(), list[i], n);
        }
    } else {
        // Without indices the vertices are used in file order. The list 0, 1, 2 and so on lets
        // such a primitive take the same path as an indexed one.
        countTriangles(n);
        list.resize(n);
        for (std::size_t i = 0; i < n; ++i) list[i] = std::uint32_t(i);
    }
    list = TriangleIndices(p, std::move(list));
    // Mirroring z has turned every triangle inside out, so (0, 1, 2) becomes (0, 2, 1). This must
    // come before the flat normals, which take their direction from the corner order.
    for (std::size_t i = 0; i + 2 < list.size(); i += 3) std::swap(list[i + 1], list[i + 2]);

    if (out.normals.empty()) {
        // Flat shading: every triangle gets vertices of its own with the face's normal.
        MeshPrimitive flat;
        flat.positions.reserve(list.size());
        flat.normals.reserve(list.size());
        for (std::size_t i = 0; i + 2 < list.size(); i += 3) {
            Vec3 a = out.positions[list[i]], b = out.positions[list[i + 1]], c = out.positions[list[i + 2]];
            Vec3 normal = glm::cross(b - a, c - a);  // clockwise seen from the front, left-handed
            float length = glm::length(normal);
            // A triangle with no area has no direction of its own; it gets an upward normal
            // instead of a division by zero.
            normal = length > 0 ? normal / length : Vec3(0, 1, 0);
            for (int k = 0; k < 3; ++k) {
                std::uint32_t v = list[i + std::size_t(k)];
                flat.positions.push_back(out.positions[v]);
                flat.normals.push_back(normal);
                if (!out.uvs.empty()) flat.uvs.push_back(out.uvs[v]);
                if (!out.colors.empty()) flat.colors.push_back(out.colors[v]);
                // The size before the insertion is the number of the vertex just added, so the
                // indices simply count up.
                flat.indices.push_back(std::uint32_t(flat.indices.size()));
            }
        }
        // Replaces the whole primitive, which is why the material is not set until after this
        // point.
        out = std::move(flat);
    } else {
        out.indices = std::move(list);
    }
    if (p.material >= 0) {
        if (std::size_t(p.material) >= m.materials.size())
            Refuse("{} names material {}, which does not exist", where, p.material);
        out.material = p.material;
    }
    return out;
}

// Copies the node tree, converts each local transform and links parents with children by number.
// The checks leave a forest: every node has at most one parent and climbing from it ends at a
// root.
void ReadNodes(const tinygltf::Model& m, ModelData& out) {
    std::size_t count = m.nodes.size();
    // All nodes are created up front because a node writes its number into its children, and a
    // child may come later in the list than its parent.
    out.nodes.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto& n = m.nodes[i];
        NodeData& node = out.nodes[i];
        node.name = n.name.empty() ? fmt::format("Node{}", i) : n.name;
        if (n.mesh >= 0) {
            if (std::size_t(n.mesh) >= m.meshes.size())
                Refuse("nodes[{}] names mesh {}, which does not exist", i, n.mesh);
            node.mesh = n.mesh;
        }
        Vec3 t(0), s(1);
        Quat r(1, 0, 0, 0);
        // A full matrix takes precedence over separate translation, rotation and scale values;
        // parts that are absent keep the identity set above.
        if (n.matrix.size() == 16) {
            glm::mat4 matrix;
            // The 16 numbers are stored column by column, as glm keeps them, so the translation
            // sits in numbers 12 to 14.
            for (int c = 0; c < 4; ++c)
                for (int row = 0; row < 4; ++row) matrix[c][row] = float(n.matrix[std::size_t(c * 4 + row)]);
            Vec3 skew;
            Vec4 perspective;
            // Splits the matrix into the parts a node can hold. Skew and perspective are computed
            // by the call and then dropped.
            if (!glm::decompose(matrix, s, r, t, skew, perspective))
                Refuse("nodes[{}]: a matrix that is not a transform", i);
        } else {
            if (n.translation.size() == 3) t = Vec3(n.translation[0], n.translation[1], n.translation[2]);
            // The file stores x, y, z, w, whereas the constructor takes w first.
            if (n.rotation.size() == 4)
                r = Quat(float(n.rotation[3]), float(n.rotation[0]), float(n.rotation[1]),
                         float(n.rotation[2]));
            if (n.scale.size() == 3) s = Vec3(n.scale[0], n.scale[1], n.scale[2]);
        }
        // The rotation is brought to unit length before use, and one of length 0 becomes the
        // identity.
        float rl = glm::length(glm::vec4(r.x, r.y, r.z, r.w));
        node.translation = Mirrored(t);
        node.rotation = rl > 0 ? Mirrored(Quat(r.w / rl, r.x / rl, r.y / rl, r.z / rl)) : Quat(1, 0, 0, 0);
        // Scale needs no mirroring: negating z before and after a scale along the axes leaves that
        // scale unchanged.
        node.scale = s;
        for (int child : n.children) {
            if (child < 0 || std::size_t(child) >= count)
                Refuse("nodes[{}] has child {}, which does not exist", i, child);
            if (std::size_t(child) == i) Refuse("nodes[{}] is its own child", i);
            // A parent already set means another node has claimed this child, or the same node
            // lists it twice. Allowing it would make the tree ambiguous.
            if (out.nodes[std::size_t(child)].parent >= 0)
                Refuse("nodes[{}] is the child of both nodes[{}] and nodes[{}]", child,
                       out.nodes[std::size_t(child)].parent, i);
            out.nodes[std::size_t(child)].parent = int(i);
            node.children.push_back(child);
        }
    }
    // Every node has one parent at most; a chain of parents that never reaches a root is a cycle.
    for (std::size_t i = 0; i < count; ++i) {
        int depth = 0;
        for (int p = out.nodes[i].parent; p >= 0; p = out.nodes[std::size_t(p)].parent) {
            // The limit also ends the climb when the parents form a loop, which would otherwise
            // never finish.
            if (++depth > kMaxNodeDepth) {
                // A chain without repeats cannot have more steps than there are nodes, so going
                // beyond that proves a cycle. In a model with more nodes than the depth limit, a
                // cycle is reported as nesting that is too deep.
                if (std::size_t(depth) > count)
                    Refuse("the nodes' parents form a cycle (through nodes[{}])", i);
                Refuse("nodes nested deeper than {} levels", kMaxNodeDepth);
            }
        }
        // A node without a parent is a root; roots keep the order of the node list.
        if (out.nodes[i].parent < 0) out.roots.push_back(int(i));
    }
    if (count > 0 && out.roots.empty()) Refuse("the nodes' parents form a cycle");
}

// Turns every animation into channels with key times and four-part values. Indices and counts are
// checked channel by channel, and the key total is shared with the rest of the model through
// `budget`.
void ReadAnimations(const tinygltf::Model& m, ModelData& out, Budget& budget) {
    for (std::size_t a = 0; a < m.animations.size(); ++a) {
        const auto& anim = m.animations[a];
        AnimationData data;
        data.name = anim.name.empty() ? fmt::format("Animation{}", a) : anim.name;
        for (std::size_t c = 0; c < anim.channels.size(); ++c) {
            const auto& channel = anim.channels[c];
            std::string where = fmt::format("animations[{}].channels[{}]", a, c);
            // Hides the ModelData parameter of the same name: within this loop `out` is the
            // channel, and after it `out` is the model again.
            AnimChannel out;
            if (channel.target_path == "translation")
                out.path = AnimPath::Translation;
            else if (channel.target_path == "rotation")
                out.path = AnimPath::Rotation;
            else if (channel.target_path == "scale")
                out.path = AnimPath::Scale;
            else
                continue;  // morph weights: the engine has no morph targets
            if (channel.target_node < 0 || std::size_t(channel.target_node) >= m.nodes.size())
                Refuse("{} targets node {}, which does not exist", where, channel.target_node);
            if (channel.sampler < 0 || std::size_t(channel.sampler) >= anim.samplers.size())
                Refuse("{} names sampler {}, which does not exist", where, channel.sampler);
            out.node = channel.target_node;
            const auto& sampler = anim.samplers[std::size_t(channel.sampler)];
            bool cubic = sampler.interpolation == "CUBICSPLINE";
            // Anything other than "STEP" is played linearly, cubic splines included.
            out.interpolation =
                sampler.interpolation == "STEP" ? AnimInterpolation::Step : AnimInterpolation::Linear;
            AccessorReader input(m, sampler.input, where + " input");
            input.Expect({1}, true);
            bool rotation = out.path == AnimPath::Rotation;
            AccessorReader output(m, sampler.output, where + " output");
            // Rotations have four components and may be normalised integers; translations and
            // scales have three and must be floats.
            output.Expect({rotation ? 4 : 3}, !rotation);
            std::size_t keys = input.count();
            // A cubic channel stores three values per key, so 4 keys need 12 values, against 4 for
            // the other kinds.
            if (output.count() != keys * (cubic ? 3 : 1))
                Refuse("{}: {} values for {} key times", where, output.count(), keys);
            Budget::Take(budget.keys, keys, kMaxModelKeys, "animation keys");
            float last = -INFINITY;
            for (std::size_t k = 0; k < keys; ++k) {
                float t = input.Float(k, 0);
                // Equal times are accepted, so two keys may share a moment. The starting value of
                // minus infinity lets any first time through.
                if (t < last) Refuse("{}: key times go backwards at key {}", where, k);
                last = t;
                out.times.push_back(t);
                // A cubic spline keeps an in-tangent, the value and an out-tangent per key: the value
                // is the middle one, played linearly.
                std::size_t v = cubic ? k * 3 + 1 : k;
                if (rotation) {
                    Quat q = Mirrored(
                        Quat(output.Float(v, 3), output.Float(v, 0), output.Float(v, 1), output.Float(v, 2)));
                    // Stored as x, y, z, w, not in the constructor's order.
                    out.values.emplace_back(q.x, q.y, q.z, q.w);
                } else {
                    Vec3 value(output.Float(v, 0), output.Float(v, 1), output.Float(v, 2));
                    // Only translations are mirrored, for the same reason that a node's scale is
                    // copied unchanged.
                    if (out.path == AnimPath::Translation) value = Mirrored(value);
                    out.values.emplace_back(value, 0.0f);
                }
            }
            // Times never decrease within a channel, so its last one is its greatest. The
            // animation is as long as its longest channel.
            if (!out.times.empty()) data.length = std::max(data.length, out.times.back());
            data.channels.push_back(std::move(out));
        }
        out.animations.push_back(std::move(data));
    }
}

// Builds the engine's model from tinygltf's. Lists are copied in their original order with no
// entry left out, because materials, primitives, nodes and channels refer to each other by
// position.
std::shared_ptr<ModelData> Convert(const tinygltf::Model& m, const std::string& name) {
    auto out = std::make_shared<ModelData>();
    out->name = name;
    Budget budget;
    for (std::size_t i = 0; i < m.images.size(); ++i) {
        const auto& image = m.images[i];
        ImageRGBA rgba;
        // A picture that was not decoded to 8 bit RGBA still gets an entry, an empty one, so the
        // pictures after it keep their numbers.
        if (image.component == 4 && image.bits == 8 && !image.image.empty()) {
            rgba.width = image.width;
            rgba.height = image.height;
            rgba.pixels.assign(image.image.begin(), image.image.end());
        }
        out->images.push_back(std::move(rgba));
    }
    for (std::size_t i = 0; i < m.materials.size(); ++i) {
        const auto& mat = m.materials[i];
        MaterialData data;
        data.name = mat.name;
        const auto& factor = mat.pbrMetallicRoughness.baseColorFactor;
        // Without a complete factor of four numbers the material keeps its default colour.
        if (factor.size() == 4)
            data.baseColor = Color{float(factor[0]), float(factor[1]), float(factor[2]), float(factor[3])};
        if (int t = mat.pbrMetallicRoughness.baseColorTexture.index; t >= 0) {
            if (std::size_t(t) >= m.textures.size())
                Refuse("materials[{}] names texture {}, which does not exist", i, t);
            // A material names a texture and the texture names a picture. The engine's material
            // stores the picture's number directly, so the texture's sampler settings are not
            // carried over.
            int source = m.textures[std::size_t(t)].source;
            if (source < 0 || std::size_t(source) >= m.images.size())
                Refuse("textures[{}] names picture {}, which does not exist", t, source);
            data.baseColorTexture = source;
        }
        // The presence of the extension is enough; its content is not read.
        data.unlit = mat.extensions.count("KHR_materials_unlit") > 0;
        // Other alpha modes, "MASK" among them, leave blending off.
        data.blend = mat.alphaMode == "BLEND";
        data.doubleSided = mat.doubleSided;
        out->materials.push_back(std::move(data));
    }
    for (std::size_t i = 0; i < m.meshes.size(); ++i) {
        MeshData mesh;
        mesh.name = m.meshes[i].name;
        for (std::size_t p = 0; p < m.meshes[i].primitives.size(); ++p)
            mesh.primitives.push_back(ReadPrimitive(m, m.meshes[i].primitives[p],
                                                    fmt::format("meshes[{}].primitives[{}]", i, p), budget));
        out->meshes.push_back(std::move(mesh));
    }
    // Nodes come after the meshes but check their mesh numbers against tinygltf's list, as
    // animation channels do with node numbers.
    ReadNodes(m, *out);
    ReadAnimations(m, *out, budget);
    return out;
}

}  // namespace

// Judges the text alone, without touching the disk: "tex/a.png" passes, while "/a.png", "C:a.png"
// and "tex/../a.png" do not. Links on the disk are dealt with in LoadGltfFile.
bool IsPlainRelativePath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.front() == '\\' || path.find('\0') != std::string::npos)
        return false;
    if (path.find(':') != std::string::npos) return false;  // drive letters and schemes
    std::size_t start = 0;
    while (start <= path.size()) {
        // Both kinds of slash separate names on every platform, so a backslash cannot hide a "..".
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) end = path.size();
        // Whole names are compared, so "a..b" is an ordinary file name and passes.
        if (path.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

std::shared_ptr<ModelData> LoadGltf(std::span<const std::byte> bytes, const std::string& name,
                                    const SiblingReader& siblings, std::string& error) {
    try {
        // The size is tested before four bytes are read. Anything that does not start with the
        // binary mark is treated as JSON text.
        bool binary = bytes.size() >= 4 && ReadU32(bytes.data()) == kGlbMagic;
        GlbParts glb;
        if (binary) {
            glb = SplitGlb(bytes);
            CheckDocument(glb.json, &glb);
        } else {
            CheckDocument({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, nullptr);
        }
        // tinygltf takes the length as an unsigned int, and the conversions below would cut a
        // larger one short.
        if (bytes.size() > std::numeric_limits<unsigned int>::max()) Refuse("a model file over 4 GB");

        ReadContext ctx;
        ctx.siblings = &siblings;
        tinygltf::TinyGLTF reader;
        // With these callbacks every file access of tinygltf goes through the sibling reader. They
        // keep the address of `ctx`, which is declared before the reader and so outlives it.
        reader.SetFsCallbacks({FileExists, ExpandFilePath, ReadWholeFile, WriteWholeFile, &ctx});
        reader.SetImageLoader(DecodeImage, &ctx);
        tinygltf::Model model;
        std::string err, warn;
        auto data = reinterpret_cast<const unsigned char*>(bytes.data());
        bool ok = binary
                      ? reader.LoadBinaryFromMemory(&model, &err, &warn, data, unsigned(bytes.size()), "")
                      : reader.LoadASCIIFromString(&model, &err, &warn, reinterpret_cast<const char*>(data),
                                                   unsigned(bytes.size()), "");
        // Looked at before `ok`, because tinygltf can report success although a picture was
        // refused, and because this reason is more exact than the parser's own.
        if (!ctx.refused.empty()) Refuse("{}", ctx.refused);
        if (!ok) {
            while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
            Refuse("{}", err.empty() ? "not a readable glTF model" : err);
        }
        auto out = Convert(model, name);
        // Clears any text left from an earlier call, so a filled error goes with a null result.
        error.clear();
        return out;
    } catch (const Refused& r) {
        error = fmt::format("{}: {}", name, r.message);
    } catch (const std::exception& e) {  // allocation failures and the JSON library's own
        error = fmt::format("{}: {}", name, e.what());
    }
    return nullptr;
}

std::shared_ptr<ModelData> LoadGltfFile(const fs::path& file, std::string& error) {
    // Gives nothing when the file cannot be opened, measured or read in full; an empty file gives
    // an empty list, which LoadGltf then refuses as unreadable JSON.
    auto readAll = [](const fs::path& path) -> std::optional<std::vector<std::byte>> {
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::nullopt;
        std::vector<std::byte> bytes;
        in.seekg(0, std::ios::end);
        auto size = in.tellg();
        // The position is -1 when seeking failed, and converting that to a size would ask for an
        // enormous buffer.
        if (size < 0) return std::nullopt;
        bytes.resize(std::size_t(size));
        in.seekg(0);
        in.read(reinterpret_cast<char*>(bytes.data()), size);
        if (!in) return std::nullopt;
        return bytes;
    };
    auto bytes = readAll(file);
    if (!bytes) {
        error = fmt::format("{}: cannot read the model file", file.string());
        return nullptr;
    }
    std::error_code ec;
    // Links and dots are resolved in the folder once, so it can be compared with file paths
    // resolved the same way.
    fs::path folder = fs::weakly_canonical(fs::absolute(file, ec).parent_path(), ec);
    SiblingReader siblings = [&](const std::string& relative) -> std::optional<std::vector<std::byte>> {
        if (!IsPlainRelativePath(relative)) return std::nullopt;
        // A link inside the folder may still point out of it.
        std::error_code linkError;
        fs::path real = fs::weakly_canonical(folder / relative, linkError);
        // The folder must match the start of the resolved path name by name, not letter by letter:
        // for the folder /a/models, the file /a/models2/x.bin stops at the last name and is
        // refused.
        auto [end, rest] = std::mismatch(folder.begin(), folder.end(), real.begin(), real.end());
        if (linkError || end != folder.end()) return std::nullopt;
        return readAll(real);
    };
    // The sibling reader refers to `folder` and `readAll` in this function, which works because
    // LoadGltf uses it during the call. The full path serves as the model's name and opens any
    // error text.
    return LoadGltf(*bytes, file.string(), siblings, error);
}

}  // namespace engine
