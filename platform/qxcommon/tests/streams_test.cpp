/*
 * Checks two iostreams: QXMemStream, which keeps its content in memory and can seek in it, and
 * QXCustomStream, which pulls bytes through a caller's controller. StringController plays that
 * caller, with switches to make it fail, lie or refuse to seek. The two meet where a memory stream
 * wraps a controller stream that cannot seek. A stream whose fail bit is set ignores seeks, hence
 * the clear() calls between steps.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "qxcommon/QXCustomStream.h"
#include "qxcommon/QXMemStream.h"

using namespace QXCommonNS;

namespace {

std::string readAll(std::istream& in) { return std::string(std::istreambuf_iterator<char>(in), {}); }

TEST(QXMemStreamTest, WriteThenReadBackAndSeekWithinBounds) {
    QXMemStream m(nullptr, 8192, false);
    ASSERT_TRUE(m.good());
    m << "hello world";
    EXPECT_EQ(m.size(), 11);
    m.clear();
    m.seekg(0);
    std::string word;
    m >> word;
    EXPECT_EQ(word, "hello");
    m.seekg(-5, std::ios::end);
    EXPECT_EQ(readAll(m), "world");

    // Seeks outside the content fail and move nothing.
    m.clear();
    m.seekg(3);
    // The content has 11 bytes, so 12 is past its end, and INT64_MAX added to position 3 would
    // overflow; the range must be checked without doing that sum.
    for (auto [off, dir] : {std::pair{-1LL, std::ios::beg}, {12LL, std::ios::beg}, {1LL, std::ios::end}, {INT64_MAX, std::ios::cur}, {INT64_MIN, std::ios::cur}}) {
        m.clear();
        m.seekg(off, dir);
        EXPECT_TRUE(m.fail()) << off;
    }
    m.clear();
    EXPECT_EQ(m.tellg(), 3);
    // Overwriting in the middle.
    m.seekp(0);
    m.write("J", 1);
    EXPECT_EQ(std::string(m.data(), static_cast<std::size_t>(m.size())), "Jello world");
    // Reads past the end stop there.
    char buf[64];
    m.seekg(6);
    m.read(buf, sizeof buf);
    // 11 bytes less position 6 leaves 5 of the 64 asked for.
    EXPECT_EQ(m.gcount(), 5);
    EXPECT_TRUE(m.eof());
}

TEST(QXMemStreamTest, RefusesBadSizes) {
    EXPECT_TRUE(QXMemStream(nullptr, 0, false).fail());
    EXPECT_TRUE(QXMemStream(nullptr, -8192, false).fail());
    EXPECT_TRUE(QXMemStream(nullptr, QXMemStream::MAX_BUFFER_SIZE + 1, false).fail());
    EXPECT_TRUE(QXMemStream(static_cast<const void*>(nullptr), 10).fail());
    const char bytes[] = "abc";
    EXPECT_TRUE(QXMemStream(bytes, -1).fail());
    EXPECT_TRUE(QXMemStream(bytes, QXMemStream::MAX_SIZE + 1).fail());
    QXMemStream copy(bytes, 3);
    EXPECT_EQ(readAll(copy), "abc");
    // An owned source is deleted even when the stream was refused.
    auto* src = new std::istringstream("x");
    QXMemStream refused(src, 0, true);
    EXPECT_TRUE(refused.fail());
}

TEST(QXMemStreamTest, MakesAForwardOnlySourceSeekable) {
    std::string content;
    for (int i = 0; i < 50000; ++i) content += static_cast<char>('a' + i % 26);
    QXMemStream m(new std::istringstream(content), 1000, true);
    // Seeking from the end first means the source must be read whole before its length is known,
    // at 1000 bytes a step for 50000.
    m.seekg(-3, std::ios::end);
    EXPECT_EQ(readAll(m), content.substr(content.size() - 3));
    m.clear();
    m.seekg(0);
    EXPECT_EQ(readAll(m), content);
    EXPECT_FALSE(m.hasSourceError());
}

// Hands out a string in small steps; can be told to misbehave.
class StringController : public QXCustomStreamController {
public:
    explicit StringController(std::string data) : m_data(std::move(data)) {}
    // Hands out at most 7 bytes however many are asked for, 0 at the end and -1 for an error. The
    // failAt test looks at the position before the read, so a read may run past failAt.
    int64_t read(char* buffer, int64_t size) override {
        if (failAt >= 0 && m_pos >= failAt) return -1;
        if (overReport) return size + 10;
        int64_t n = std::min<int64_t>({size, 7, static_cast<int64_t>(m_data.size()) - m_pos});
        std::memcpy(buffer, m_data.data() + m_pos, static_cast<std::size_t>(n));
        m_pos += n;
        return n;
    }
    bool seek(int64_t position) override {
        if (!seekable || position > static_cast<int64_t>(m_data.size())) return false;
        m_pos = position;
        return true;
    }
    // -1 stands for an unknown size.
    int64_t getSize() override { return seekable ? static_cast<int64_t>(m_data.size()) : -1; }

    int64_t failAt = -1;
    bool overReport = false;
    bool seekable = true;

private:
    std::string m_data;
    int64_t m_pos = 0;
};

TEST(QXCustomStreamTest, ReadsAndSeeksThroughTheController) {
    StringController c("0123456789abcdefghij");
    QXCustomStream s(&c, 8);
    std::string first(5, '\0');
    s.read(first.data(), 5);
    EXPECT_EQ(first, "01234");
    // The controller has already handed over 7 bytes; tellg must count the 5 that were consumed.
    EXPECT_EQ(s.tellg(), 5);
    s.seekg(-3, std::ios::end);
    EXPECT_EQ(readAll(s), "hij");
    s.clear();
    s.seekg(2);
    EXPECT_EQ(s.get(), '2');

    // Wrapped in a memory stream, as a converter reads a caller's PDF.
    StringController forward("forward only");
    forward.seekable = false;
    QXMemStream m(new QXCustomStream(&forward), 8192, true);
    m.seekg(-4, std::ios::end);
    EXPECT_EQ(readAll(m), "only");
}

TEST(QXCustomStreamTest, MisbehavingControllersFailTheStream) {
    StringController failing("0123456789");
    failing.failAt = 7;
    QXCustomStream a(&failing, 4);
    std::string got = readAll(a);
    // With a buffer of 4 the reads end at 4 and 8. Position 8 is the first at or above 7, so eight
    // digits arrive before the failure.
    EXPECT_EQ(got, "01234567"); // what came before the failure
    EXPECT_TRUE(a.bad());

    StringController liar("0123456789");
    liar.overReport = true; // claims more bytes than the buffer holds
    QXCustomStream b(&liar, 4);
    EXPECT_EQ(b.get(), std::char_traits<char>::eof());
    EXPECT_TRUE(b.bad());

    StringController noSeek("abc");
    noSeek.seekable = false;
    QXCustomStream c(&noSeek, 4);
    // Neither a size nor a seek is available here, so the end cannot be found.
    c.seekg(0, std::ios::end);
    EXPECT_TRUE(c.fail());

    EXPECT_TRUE(QXCustomStream(nullptr).fail());
    StringController any("x");
    EXPECT_TRUE(QXCustomStream(&any, 0).fail());
    EXPECT_TRUE(QXCustomStream(&any, -1).fail());
}

} // namespace
