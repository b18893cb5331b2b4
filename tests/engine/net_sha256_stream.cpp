// The SHA-256 of a stream hashed on its worker thread: the same digest however the bytes are cut, with
// pieces larger than the queue's limit, and nothing when it is dropped unfinished.
#include <gtest/gtest.h>

#include <string>

#include "engine/net/DownloadCache.h"
#include "engine/net/Sha256Stream.h"

namespace engine {
namespace {

TEST(Sha256Stream, GivesTheDigestOfTheWholeHoweverItIsCut) {
    std::string data(9 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 131) ^ (i >> 9));
    for (std::size_t piece : {std::size_t{1} << 0, std::size_t{4097}, std::size_t{128} << 10,
                              Sha256Stream::kMaxWaitingBytes + 1, data.size()}) {
        SCOPED_TRACE(piece);
        Sha256Stream stream;
        std::size_t limit = piece == 1 ? 100000 : data.size();  // byte by byte only for a start
        for (std::size_t at = 0; at < limit; at += piece)
            ASSERT_TRUE(stream.Add(data.data() + at, std::min(piece, limit - at)));
        EXPECT_EQ(stream.Finish(), Sha256Hex(std::string_view(data).substr(0, limit)));
        EXPECT_EQ(stream.Finish(), std::nullopt) << "once only";
    }
    Sha256Stream empty;
    EXPECT_EQ(empty.Finish(), Sha256Hex(""));
    {
        Sha256Stream dropped;  // destroyed with bytes still waiting: the worker stops, nothing hangs
        for (int i = 0; i < 8; ++i) dropped.Add(data.data(), 1 << 20);
    }
}

}  // namespace
}  // namespace engine
