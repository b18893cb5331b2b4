// Pictures read and written with libpng and libjpeg: what each kind of image comes back as, and inputs
// that are broken or claim sizes no picture of the app has.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "camera_support.h"
#include "engine/storage/Files.h"
#include "platform/tracking/vision/ImageCodec.h"

using namespace platform::vision;
using visiontest::TempFolder;

namespace {

// A picture with something in every row and column, so that a swapped channel or a shifted row shows.
cv::Mat Gradient(int type, cv::Size size = {40, 30}) {
    // Each value is 2x + 2y + 30c: x = 1, y = 2, channel 1 gives 36. The default 40x30 size peaks
    // at 78 + 58 + 90 = 226 with four channels, so nothing wraps. A larger picture can pass 255
    // and wrap round, as at the far corner of 64x64. Channels lie 30 apart, more than the largest
    // JPEG tolerance used below, so swapped ones are noticed.
    cv::Mat image(size, type);
    for (int y = 0; y < image.rows; ++y)
        for (int x = 0; x < image.cols; ++x)
            for (int c = 0; c < image.channels(); ++c)
                image.ptr<unsigned char>(y)[x * image.channels() + c] =
                    static_cast<unsigned char>(x * 2 + y * 2 + c * 30);
    return image;
}

// Builds what the decoder should return: a grey value is repeated in all three channels, and a
// fourth channel is dropped without being blended into the colours.
cv::Mat AsExpectedBgr(const cv::Mat& image) {
    cv::Mat out(image.size(), CV_8UC3);
    for (int y = 0; y < image.rows; ++y)
        for (int x = 0; x < image.cols; ++x)
            for (int c = 0; c < 3; ++c)
                out.ptr<unsigned char>(y)[x * 3 + c] =
                    image.ptr<unsigned char>(y)[x * image.channels() + (image.channels() == 1 ? 0 : c)];
    return out;
}

// The largest difference of any single value, so one wrong pixel cannot hide in an average. Both
// pictures must have the same size and type, or cv::norm throws.
double MaxDifference(const cv::Mat& a, const cv::Mat& b) {
    return cv::norm(a, b, cv::NORM_INF);
}

std::vector<std::byte> Bytes(const std::string& text) {
    std::vector<std::byte> out(text.size());
    std::memcpy(out.data(), text.data(), text.size());
    return out;
}

// A PNG that is only a signature, a header chunk declaring `width` x `height` and an empty data chunk.
std::vector<std::byte> PngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    std::string png = "\x89PNG\r\n\x1a\n";
    // PNG stores numbers with the highest byte first: 8000 is 0x1F40 and becomes 00 00 1F 40.
    auto be32 = [](std::uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    // The length field counts the data alone, while the checksum covers the type and the data.
    // With a wrong checksum the reader could refuse the chunk before it looks at the size.
    auto add = [&](const std::string& type, const std::string& data) {
        std::string chunk = type + data;
        png += be32(std::uint32_t(data.size())) + chunk;
        png += be32(std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), uInt(chunk.size()))));
    };
    // The length 5 has to be given because the literal contains zero bytes; without it the string
    // would end after two. The header is then 13 bytes long, and the whole file 8 + 25 + 12 = 45.
    add("IHDR", be32(width) + be32(height) + std::string("\x08\x02\x00\x00\x00", 5));
    add("IDAT", "");
    return Bytes(png);
}

}  // namespace

TEST(ImageCodec, EachKindOfPictureComesBackAsBgr) {
    struct Case {
        const char* name;
        int type;
        bool jpeg;
        double tolerance;
    };
    // PNG is lossless and must match exactly. JPEG is allowed some error, and more of it in colour
    // than in grey.
    for (const Case& c : {Case{"grey png", CV_8UC1, false, 0}, Case{"colour png", CV_8UC3, false, 0},
                          Case{"png with alpha", CV_8UC4, false, 0}, Case{"grey jpeg", CV_8UC1, true, 6},
                          Case{"colour jpeg", CV_8UC3, true, 12}}) {
        SCOPED_TRACE(c.name);
        cv::Mat original = Gradient(c.type);
        std::string error;
        auto bytes = c.jpeg ? EncodeJpeg(original, 95, &error) : EncodePng(original, &error);
        ASSERT_FALSE(bytes.empty()) << error;
        cv::Mat decoded = DecodeImage(bytes, &error);
        ASSERT_FALSE(decoded.empty()) << error;
        EXPECT_EQ(decoded.type(), CV_8UC3);
        // Asserted before the comparison below, which needs equal sizes.
        ASSERT_EQ(decoded.size(), original.size());
        EXPECT_LE(MaxDifference(decoded, AsExpectedBgr(original)), c.tolerance);
    }
    // A view into a larger picture (rows not packed) is written as what it shows.
    cv::Mat big = Gradient(CV_8UC3, {64, 64});
    // A row of the view holds 21 * 3 = 63 bytes, but the next row starts 64 * 3 = 192 bytes on. An
    // encoder that took the rows as packed would write pixels from outside the view.
    cv::Mat view = big(cv::Rect(5, 7, 21, 13));
    cv::Mat back = DecodeImage(EncodePng(view));
    ASSERT_EQ(back.size(), view.size());
    EXPECT_EQ(MaxDifference(back, view), 0);
}

TEST(ImageCodec, FilesAreWrittenByTheirExtensionAndTheDemoFramesRead) {
    TempFolder dir;
    cv::Mat image = Gradient(CV_8UC3);
    std::string error;
    ASSERT_TRUE(WriteImageFile(dir / "a.PNG", image, &error)) << error;
    ASSERT_TRUE(WriteImageFile(dir / "b.jpeg", image, &error)) << error;
    EXPECT_FALSE(WriteImageFile(dir / "c.bmp", image, &error));
    EXPECT_NE(error.find(".png, .jpg or .jpeg"), std::string::npos) << error;
    EXPECT_EQ(MaxDifference(ReadImageFile(dir / "a.PNG"), image), 0);
    auto jpeg = engine::ReadBytes(dir / "b.jpeg");
    // Guards the indexing on the next line. A JPEG starts with 0xFF and a PNG with 0x89, so that
    // first byte shows that the extension chose the format.
    ASSERT_TRUE(jpeg && jpeg->size() > 2);
    EXPECT_EQ((*jpeg)[0], std::byte{0xFF});
    EXPECT_TRUE(ReadImageFile(dir / "none.png", &error).empty());
    EXPECT_NE(error.find("none.png cannot be read"), std::string::npos) << error;

    cv::Mat frame = ReadImageFile(std::string(QUORREL_ASSETS_DIR) + "/demo/frames/frame_000.jpg", &error);
    ASSERT_FALSE(frame.empty()) << error;
    EXPECT_EQ(frame.type(), CV_8UC3);
    EXPECT_GE(frame.cols, 320);
}

TEST(ImageCodec, BrokenOrOversizedInputsAreRefusedBeforeAnythingLargeIsMade) {
    auto goodPng = EncodePng(Gradient(CV_8UC3));
    auto goodJpeg = EncodeJpeg(Gradient(CV_8UC3));
    // Takes the bytes by value, so the good picture stays whole for the other cases.
    auto cut = [](std::vector<std::byte> bytes, std::size_t keep) {
        bytes.resize(keep);
        return bytes;
    };
    // The frame header of a JPEG (SOF0: FF C0, length, precision, height, width) claiming 60000 x 60000.
    auto hugeJpeg = goodJpeg;
    // The last byte written is i + 8, hence the bound; adding on the left also avoids an unsigned
    // underflow for a short buffer. 0xEA60 is 234 * 256 + 96 = 60000, put first into the height at
    // i + 5 and then into the width at i + 7.
    for (std::size_t i = 0; i + 8 < hugeJpeg.size(); ++i)
        if (hugeJpeg[i] == std::byte{0xFF} && hugeJpeg[i + 1] == std::byte{0xC0}) {
            for (std::size_t k : {i + 5, i + 7}) {
                hugeJpeg[k] = std::byte{0xEA};
                hugeJpeg[k + 1] = std::byte{0x60};
            }
            break;
        }
    struct Case {
        const char* name;
        std::vector<std::byte> bytes;
        const char* error;
    };
    // 20 bytes end inside the PNG header, after the width. 32768 x 32767 is just under 2^30 pixels
    // and must still be refused. 8000 x 6000 is refused for another reason: 48 million pixels
    // cannot come out of a 45-byte file.
    const std::vector<Case> cases = {
        {"empty", {}, "neither a PNG, a JPEG nor a WebP"},
        {"text", Bytes("hello, this is no picture"), "neither a PNG, a JPEG nor a WebP"},
        {"png cut in its data", cut(goodPng, goodPng.size() / 2), "PNG"},
        {"png cut in its header", cut(goodPng, 20), "not a readable PNG"},
        {"png header of 32768 x 32767", PngHeaderOnly(32768, 32767), "larger than this app reads"},
        {"png header of 8000 x 6000 in 45 bytes", PngHeaderOnly(8000, 6000), "cannot hold"},
        {"jpeg cut in its header", cut(goodJpeg, 40), "not a readable JPEG"},
        {"jpeg claiming 60000 x 60000", hugeJpeg, "larger than this app reads"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_TRUE(DecodeImage(c.bytes, &error).empty());
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    std::string error;
    // Float pixels are refused with an error and an empty result, not converted.
    EXPECT_TRUE(EncodePng(cv::Mat(4, 4, CV_32FC1, 0.5f), &error).empty());
    EXPECT_NE(error.find("8-bit"), std::string::npos) << error;
}
