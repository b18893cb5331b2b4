/*
 * Turns target definitions into a pair of files and back: a binary container with images and
 * features, and an XML list with names and printed sizes. Writing checks and completes the
 * targets, then encodes both halves from the same vector. Reading bounds the file sizes, decodes
 * the list, then the container, and joins them by target name, so the list decides which targets
 * come out and in what order. The container has one SHA-256 digest over header and body and
 * another for each section; its targets are parsed only once the outer digest matches.
 */
#include "platform/tracking/DataSetFile.h"

#include <fmt/format.h>
#include <openssl/evp.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <pugixml.hpp>
#include <set>

#include "engine/render/ImageLimits.h"
#include "engine/storage/Files.h"
#include "platform/tracking/vision/CardFeatures.h"

namespace platform {
namespace {

// "\x89QDAT\r\n\x1a": the high byte catches 7-bit transfers, CR LF and ^Z catch text-mode mangling.
constexpr std::array<std::uint8_t, 8> kMagic{0x89, 'Q', 'D', 'A', 'T', 0x0D, 0x0A, 0x1A};
// 8 bytes of magic, 2 of version, 2 of flags, 4 of target count and 8 of body length. EncodeDat
// and DecodeDat must both follow a change here.
constexpr std::size_t kHeaderBytes = 24;
constexpr std::size_t kDigestBytes = 32;
constexpr std::uint32_t kMaxTargets = 10000;
constexpr std::array<char, 4> kPngTag{'P', 'N', 'G', ' '};
constexpr std::array<char, 4> kFeaturesTag{'F', 'E', 'A', 'T'};

using Digest = std::array<std::uint8_t, kDigestBytes>;

// Empty when the digest cannot be computed; an empty digest matches nothing, so a broken crypto
// library makes every file unreadable instead of every file acceptable.
std::optional<Digest> Sha256(std::span<const std::byte> data) {
    Digest out{};
    unsigned int length = 0;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1 &&
              EVP_DigestUpdate(ctx, data.data(), data.size()) == 1 &&
              EVP_DigestFinal_ex(ctx, out.data(), &length) == 1;
    EVP_MD_CTX_free(ctx);
    if (!ok || length != kDigestBytes) return std::nullopt;
    return out;
}

bool Matches(std::span<const std::byte> data, std::span<const std::byte> stored) {
    auto d = Sha256(data);
    return d && stored.size() == kDigestBytes && std::memcmp(d->data(), stored.data(), kDigestBytes) == 0;
}

class Writer {
  public:
    void U16(std::uint16_t v) { Bytes(&v, 2); }
    void U32(std::uint32_t v) { Bytes(&v, 4); }
    void U64(std::uint64_t v) { Bytes(&v, 8); }
    void Raw(const void* p, std::size_t n) {
        auto* b = static_cast<const std::byte*>(p);
        out.insert(out.end(), b, b + n);
    }
    std::vector<std::byte> out;

  private:
    void Bytes(const void* v, int n) {
        std::uint64_t x = 0;
        std::memcpy(&x, v, n);
        for (int i = 0; i < n; ++i) out.push_back(std::byte((x >> (8 * i)) & 0xFF));
    }
};

// Cursor over bytes it does not own: the data must outlive the Reader and the spans Take hands
// out. pos_ never passes the end, which keeps the subtraction in remaining() from wrapping. A read
// that does not fit returns false and moves nothing.
class Reader {
  public:
    Reader(std::span<const std::byte> d) : data_(d) {}
    bool U16(std::uint16_t& v) { return Int(v, 2); }
    bool U32(std::uint32_t& v) { return Int(v, 4); }
    bool U64(std::uint64_t& v) { return Int(v, 8); }
    bool Take(std::size_t n, std::span<const std::byte>& out) {
        // Comparing n with what is left avoids the sum pos_ + n, which could overflow for a huge
        // length taken from a file.
        if (n > data_.size() - pos_) return false;
        out = data_.subspan(pos_, n);
        pos_ += n;
        return true;
    }
    std::size_t remaining() const { return data_.size() - pos_; }

  private:
    template <typename T>
    bool Int(T& v, int n) {
        if (std::size_t(n) > remaining()) return false;
        std::uint64_t x = 0;
        // Low byte first: the bytes 02 01 give 0x0102. Each byte is widened to 64 bits before the
        // shift because i can reach 7, a shift of 56.
        for (int i = 0; i < n; ++i) x |= std::uint64_t(std::uint8_t(data_[pos_ + i])) << (8 * i);
        pos_ += n;
        v = T(x);
        return true;
    }
    std::span<const std::byte> data_;
    std::size_t pos_ = 0;
};

std::string FormatFloat(float v) {
    return fmt::format("{}", v);
}

// from_chars ignores the locale and stops at the first character it cannot use, so ptr must reach
// the end: "0.1m" is refused, not read as 0.1. It accepts "inf" and "nan", which isfinite then
// refuses, so `out` may have changed even when this returns false.
bool ParseFloat(const char* text, float& out) {
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, out);
    return ec == std::errc() && ptr == end && *text && std::isfinite(out);
}

// Only the last extension is replaced, so cards.v2.xml pairs with cards.v2.dat.
std::filesystem::path DatPathOf(const std::filesystem::path& xml) {
    auto dat = xml;
    dat.replace_extension(".dat");
    return dat;
}

}  // namespace

// The character ranges are spelled out so that the locale has no say. Separators and the two
// directory names are refused, so a name joined to a folder stays a single entry in it.
bool IsValidTargetName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name == "." || name == "..") return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-' || c == '.'))
            return false;
    return true;
}

bool ReadPngSize(std::span<const std::byte> png, int& width, int& height) {
    if (png.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(png.data()), 0, 8) != 0) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    bool ok = png_image_begin_read_from_memory(&image, png.data(), png.size()) != 0;
    if (ok) {
        // An empty answer means the size is accepted. Width and height are set even when it is
        // refused, and left alone when the header cannot be parsed, so callers must go by the
        // return value.
        ok = engine::PngSizeProblem(image.width, image.height, png.size()).empty();
        width = int(image.width);
        height = int(image.height);
    }
    // Only the header has been read and no pixels decoded, so libpng still holds its read state,
    // which this releases.
    png_image_free(&image);
    return ok && width > 0 && height > 0;
}

// ---- .dat ----

std::vector<std::byte> EncodeDat(const std::vector<TargetDefinition>& targets) {
    Writer body;
    for (auto& t : targets) {
        body.U16(std::uint16_t(t.name.size()));
        body.Raw(t.name.data(), t.name.size());
        body.U32(std::uint32_t(t.pixelWidth));
        body.U32(std::uint32_t(t.pixelHeight));
        // Must equal the number of section calls below, since DecodeDat loops by it: one for the
        // image, plus one when there are features.
        body.U32(t.features.empty() ? 1 : 2);  // sections
        // Tag, reserved word, length and digest put 4 + 4 + 8 + 32 = 48 bytes around the data. The
        // length lets a reader step over a tag it does not know.
        auto section = [&](const std::array<char, 4>& tag, const std::vector<std::byte>& data) {
            body.Raw(tag.data(), 4);
            body.U32(0);
            body.U64(data.size());
            body.Raw(data.data(), data.size());
            body.Raw(Sha256(data).value_or(Digest{}).data(), kDigestBytes);
        };
        section(kPngTag, t.png);
        if (!t.features.empty()) section(kFeaturesTag, t.features);
    }
    Writer file;
    file.Raw(kMagic.data(), kMagic.size());
    file.U16(kDatVersion);
    file.U16(0);
    file.U32(std::uint32_t(targets.size()));
    file.U64(body.out.size());
    file.Raw(body.out.data(), body.out.size());
    // Computed before it is appended, so it covers the header and the body but not itself.
    Digest d = Sha256(file.out).value_or(Digest{});
    file.Raw(d.data(), d.size());
    return std::move(file.out);
}

std::optional<std::vector<TargetDefinition>> DecodeDat(std::span<const std::byte> bytes,
                                                       const std::string& file, std::string& error) {
    auto fail = [&](const std::string& why) {
        error = fmt::format("{}: {}", file, why);
        return std::nullopt;
    };
    // Compares as much of the magic as the file has: a short foreign file is called foreign, while
    // one cut inside the magic goes on to the truncation error.
    std::size_t magicPart = std::min(bytes.size(), kMagic.size());
    // An empty file has no data pointer to compare (memcmp wants one even for no bytes).
    if (magicPart > 0 && std::memcmp(bytes.data(), kMagic.data(), magicPart) != 0)
        return fail("not a dataset file (it does not start with the dataset magic number)");
    if (bytes.size() < kHeaderBytes + kDigestBytes)
        return fail(fmt::format("truncated: {} bytes, shorter than the smallest dataset file ({} bytes)",
                                bytes.size(), kHeaderBytes + kDigestBytes));
    // The four reads below need 16 bytes, which the size check above guarantees, so their results
    // are ignored.
    Reader header(bytes.subspan(kMagic.size()));
    std::uint16_t version = 0, flags = 0;
    std::uint32_t count = 0;
    std::uint64_t bodyLength = 0;
    header.U16(version);
    header.U16(flags);
    header.U32(count);
    header.U64(bodyLength);
    if (version == 0 || version > kDatVersion)
        return fail(fmt::format("dataset format version {} is not one this app reads (it reads up to {})",
                                version, kDatVersion));
    if (flags != 0) return fail(fmt::format("unknown header flags {:#x}", flags));
    // A complete file has 24 + 32 + bodyLength bytes; a body of 44 makes 100. A length above the
    // file's own size becomes UINT64_MAX without any addition, because adding 56 to a value near
    // the top of the range would wrap to a small number and pass the truncation test.
    std::uint64_t expected = kHeaderBytes + kDigestBytes;
    if (bodyLength > bytes.size())
        expected = UINT64_MAX;
    else
        expected += bodyLength;
    if (bytes.size() < expected)
        return fail(
            expected == UINT64_MAX
                ? fmt::format("truncated: the header announces {} bytes of targets, the file has {} bytes",
                              bodyLength, bytes.size())
                : fmt::format("truncated: {} bytes, the header announces {}", bytes.size(), expected));
    if (bytes.size() > expected)
        return fail(
            fmt::format("corrupt: {} bytes after the end the header announces", bytes.size() - expected));
    std::size_t signedBytes = kHeaderBytes + std::size_t(bodyLength);
    if (!Matches(bytes.first(signedBytes), bytes.subspan(signedBytes, kDigestBytes)))
        return fail("corrupt: its SHA-256 checksum does not match its contents");
    // Bounds the loop below. The digest has only shown that the count is the one written, not that
    // it is reasonable.
    if (count > kMaxTargets)
        return fail(fmt::format("corrupt: {} targets, more than {}", count, kMaxTargets));

    std::vector<TargetDefinition> targets;
    std::set<std::string> names;
    Reader body(bytes.subspan(kHeaderBytes, std::size_t(bodyLength)));
    for (std::uint32_t i = 0; i < count; ++i) {
        TargetDefinition t;
        std::uint16_t nameLength = 0;
        std::span<const std::byte> name;
        std::uint32_t pw = 0, ph = 0, chunks = 0;
        if (!body.U16(nameLength) || !body.Take(nameLength, name) || !body.U32(pw) || !body.U32(ph) ||
            !body.U32(chunks))
            return fail(fmt::format("corrupt: target {} of {} is cut short", i + 1, count));
        t.name.assign(reinterpret_cast<const char*>(name.data()), name.size());
        if (!IsValidTargetName(t.name))
            return fail(fmt::format("corrupt: target {} has an invalid name", i + 1));
        // ReadDataSetPair looks targets up by name, so a name must stand for one target.
        if (!names.insert(t.name).second)
            return fail(fmt::format("corrupt: target '{}' appears twice", t.name));
        // Capped at 2^30 so that a value such as 0xFFFFFFFF does not turn negative as an int. The
        // result is compared with the image's own size after the sections.
        t.pixelWidth = int(std::min<std::uint32_t>(pw, 1u << 30));
        t.pixelHeight = int(std::min<std::uint32_t>(ph, 1u << 30));
        // The section count needs no cap: each section takes at least 48 bytes, so a false count
        // runs out of body and fails.
        for (std::uint32_t c = 0; c < chunks; ++c) {
            std::span<const std::byte> tag, data, digest;
            std::uint32_t reserved = 0;
            std::uint64_t length = 0;
            // The length is compared in 64 bits before the cast, which could cut it short where
            // size_t is smaller. The reserved word is read but not examined.
            if (!body.Take(4, tag) || !body.U32(reserved) || !body.U64(length) || length > body.remaining() ||
                !body.Take(std::size_t(length), data) || !body.Take(kDigestBytes, digest))
                return fail(fmt::format("corrupt: a section of target '{}' is cut short", t.name));
            if (!Matches(data, digest))
                return fail(
                    fmt::format("corrupt: the checksum of a section of target '{}' does not match", t.name));
            // Sections this version does not know (those of a later recogniser) are skipped.
            if (std::memcmp(tag.data(), kPngTag.data(), 4) == 0) {
                t.png.assign(data.begin(), data.end());
            } else if (std::memcmp(tag.data(), kFeaturesTag.data(), 4) == 0) {
                // The checksum only proves the bytes are the ones written: check they make sense too, so a
                // faulty writer cannot hand the recogniser garbage.
                std::string why;
                auto features = vision::CardFeatures::Deserialize(data, why);
                if (!features)
                    return fail(
                        fmt::format("corrupt: the features of target '{}' cannot be read: {}", t.name, why));
                // The pixel size precedes the sections, so it is known here. It is checked against
                // the image after the loop, which makes features, stated size and image agree.
                if (features->imageWidth != t.pixelWidth || features->imageHeight != t.pixelHeight)
                    return fail(fmt::format(
                        "corrupt: the features of target '{}' are for a {}x{} image, not {}x{}", t.name,
                        features->imageWidth, features->imageHeight, t.pixelWidth, t.pixelHeight));
                t.features.assign(data.begin(), data.end());
            }
        }
        // Waits for the end of the loop because the sections may come in any order.
        if (t.png.empty()) return fail(fmt::format("target '{}' has no reference image", t.name));
        int w = 0, h = 0;
        if (!ReadPngSize(t.png, w, h))
            return fail(fmt::format("the reference image of target '{}' is not a readable PNG", t.name));
        if (w != t.pixelWidth || h != t.pixelHeight)
            return fail(fmt::format("corrupt: target '{}' says {}x{} pixels, its image is {}x{}", t.name,
                                    t.pixelWidth, t.pixelHeight, w, h));
        targets.push_back(std::move(t));
    }
    // A count lower than the number of targets stored would otherwise drop the rest unnoticed.
    if (body.remaining() != 0) return fail("corrupt: data after the last target");
    return targets;
}

// ---- .xml ----

std::string EncodeXml(const std::vector<TargetDefinition>& targets) {
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    auto root = doc.append_child("QuorrelDataSet");
    root.append_attribute("version") = kDatVersion;
    for (auto& t : targets) {
        auto n = root.append_child("ImageTarget");
        n.append_attribute("name") = t.name.c_str();
        n.append_attribute("width") = FormatFloat(t.width).c_str();
        n.append_attribute("height") = FormatFloat(t.height).c_str();
    }
    // pugixml may hand over the text in several pieces, so write appends.
    struct Sink : pugi::xml_writer {
        std::string text;
        void write(const void* data, size_t size) override {
            text.append(static_cast<const char*>(data), size);
        }
    } sink;
    doc.save(sink, "  ", pugi::format_default, pugi::encoding_utf8);
    return sink.text;
}

std::optional<std::vector<TargetDefinition>> DecodeXml(std::string_view text, const std::string& file,
                                                       std::string& error) {
    auto fail = [&](const std::string& why) {
        error = fmt::format("{}: {}", file, why);
        return std::nullopt;
    };
    pugi::xml_document doc;
    // parse_doctype keeps a DOCTYPE as a node so it can be refused; pugixml never fetches or expands
    // external entities either way.
    auto result = doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_doctype);
    if (!result)
        return fail(
            fmt::format("not a readable XML file ({} at byte {})", result.description(), result.offset));
    for (auto n : doc.children())
        if (n.type() == pugi::node_doctype) return fail("has a DOCTYPE; dataset lists carry none");
    auto root = doc.document_element();
    if (std::string_view(root.name()) != "QuorrelDataSet")
        return fail(
            fmt::format("not a dataset list (its root element is <{}>, not <QuorrelDataSet>)", root.name()));
    // A missing attribute reads as 0, which is below the lowest version accepted.
    int version = root.attribute("version").as_int(0);
    if (version < 1 || version > kDatVersion)
        return fail(fmt::format("dataset list version '{}' is not one this app reads (it reads up to {})",
                                root.attribute("version").value(), kDatVersion));
    std::vector<TargetDefinition> targets;
    std::set<std::string> names;
    // Children with another name are passed over, and a list without targets gives an empty
    // vector, not an error.
    for (auto n : root.children("ImageTarget")) {
        TargetDefinition t;
        t.name = n.attribute("name").value();
        if (!IsValidTargetName(t.name))
            return fail(fmt::format("target name '{}' is not valid (1 to 64 of A-Z a-z 0-9 _ - .)", t.name));
        if (!names.insert(t.name).second) return fail(fmt::format("target '{}' is listed twice", t.name));
        if (!ParseFloat(n.attribute("width").value(), t.width) || t.width <= 0)
            return fail(fmt::format("target '{}' has no positive width", t.name));
        // A missing height stays 0, which, like a written 0, tells ReadDataSetPair to derive it
        // from the image.
        auto h = n.attribute("height");
        if (h && (!ParseFloat(h.value(), t.height) || t.height < 0))
            return fail(fmt::format("target '{}' has an invalid height", t.name));
        targets.push_back(std::move(t));
    }
    return targets;
}

// ---- pairs ----

std::optional<DataSetContents> ReadDataSetPair(const std::filesystem::path& xmlPath, std::string& error) {
    const std::string xmlName = xmlPath.string();
    const auto datPath = DatPathOf(xmlPath);
    const std::string datName = datPath.string();
    // Both sizes are checked before either file is loaded, so an oversized file takes no memory
    // and a missing half is reported early.
    std::error_code ec;
    auto xmlSize = std::filesystem::file_size(xmlPath, ec);
    if (ec) {
        error = fmt::format("{}: cannot be read ({})", xmlName, ec.message());
        return std::nullopt;
    }
    if (xmlSize > kMaxXmlBytes) {
        error = fmt::format("{}: {} bytes, larger than a dataset list may be", xmlName, xmlSize);
        return std::nullopt;
    }
    auto datSize = std::filesystem::file_size(datPath, ec);
    if (ec) {
        error = fmt::format("{}: cannot be read ({}); a dataset needs both its .xml and its .dat", datName,
                            ec.message());
        return std::nullopt;
    }
    if (datSize > kMaxDatBytes) {
        error = fmt::format("{}: {} bytes, larger than a dataset file may be", datName, datSize);
        return std::nullopt;
    }
    auto xmlText = engine::ReadFile(xmlPath);
    if (!xmlText) {
        error = fmt::format("{}: cannot be read", xmlName);
        return std::nullopt;
    }
    auto listed = DecodeXml(*xmlText, xmlName, error);
    if (!listed) return std::nullopt;
    auto datBytes = engine::ReadBytes(datPath);
    if (!datBytes) {
        error = fmt::format("{}: cannot be read", datName);
        return std::nullopt;
    }
    auto held = DecodeDat(*datBytes, datName, error);
    if (!held) return std::nullopt;

    DataSetContents out;
    out.name = xmlPath.stem().string();
    // Container targets that the list leaves out are dropped without an error.
    for (auto& t : *listed) {
        auto it = std::find_if(held->begin(), held->end(), [&](auto& h) { return h.name == t.name; });
        if (it == held->end()) {
            error = fmt::format("{}: lists target '{}', which {} does not hold", xmlName, t.name, datName);
            return std::nullopt;
        }
        it->width = t.width;
        // Keeps the image's aspect: a width of 0.1 with 1000x500 pixels gives a height of 0.05.
        // pixelWidth cannot be 0, since DecodeDat matched it with a size ReadPngSize accepted.
        it->height = t.height > 0 ? t.height : t.width * float(it->pixelHeight) / float(it->pixelWidth);
        out.targets.push_back(std::move(*it));
        // The entry was moved from, so it is removed to keep later searches off it. The erase
        // invalidates `it`, which is found anew for each listed target.
        held->erase(it);
    }
    return out;
}

bool WriteDataSetPair(const std::filesystem::path& folder, const std::string& name,
                      std::vector<TargetDefinition> targets, std::string& error) {
    // The checks all run before the folder is touched, so a refused target leaves an existing pair
    // as it was. `targets` is passed by value because sizes are filled in below for both encoders.
    if (!IsValidTargetName(name)) {
        error = fmt::format("dataset name '{}' is not valid (1 to 64 of A-Z a-z 0-9 _ - .)", name);
        return false;
    }
    std::set<std::string> names;
    for (auto& t : targets) {
        if (!IsValidTargetName(t.name)) {
            error = fmt::format("target name '{}' is not valid (1 to 64 of A-Z a-z 0-9 _ - .)", t.name);
            return false;
        }
        if (!names.insert(t.name).second) {
            error = fmt::format("target '{}' is given twice", t.name);
            return false;
        }
        // Written as a negated comparison so that NaN, which is not greater than 0, is refused
        // too.
        if (!(t.width > 0) || !std::isfinite(t.width)) {
            error = fmt::format("target '{}' needs a positive printed width", t.name);
            return false;
        }
        // Replaces whatever pixel size the caller gave, so the .dat states the image's real one,
        // as DecodeDat demands.
        if (!ReadPngSize(t.png, t.pixelWidth, t.pixelHeight)) {
            error = fmt::format("the image of target '{}' is not a readable PNG", t.name);
            return false;
        }
        if (!(t.height > 0)) t.height = t.width * float(t.pixelHeight) / float(t.pixelWidth);
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = fmt::format("{}: the folder cannot be made ({})", folder.string(), ec.message());
        return false;
    }
    // The extension is appended, not replaced, because names may contain dots: cards.v2 would
    // otherwise become cards.dat.
    auto dat = folder / (name + ".dat");
    auto xml = folder / (name + ".xml");
    if (!engine::WriteFileAtomic(dat, EncodeDat(targets))) {
        error = fmt::format("{}: cannot be written", dat.string());
        return false;
    }
    if (!engine::WriteFileAtomic(xml, EncodeXml(targets))) {
        error = fmt::format("{}: cannot be written", xml.string());
        return false;
    }
    return true;
}

}  // namespace platform
