/*
 * Pins down the byte format of CRVArchive and its behaviour on damaged input. Values are written
 * to a memory buffer and compared as hex text, or read back through a loading archive whose
 * position shows how much was consumed. In the cases here, a scalar starts with a tag byte holding
 * its payload size, while strings and blocks have a tag of their own followed by a four-byte
 * count, low byte first.
 */
#include <gtest/gtest.h>

#include <sstream>

#include <QBuffer>

#include "brasken/CRVArchive.h"

namespace {

// Runs f on a storing archive and returns the bytes it wrote.
template <class F>
QByteArray stored(F f) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CRVArchive ar(&buffer, CRVArchive::store);
    f(ar);
    // The bytes are taken while the archive still exists, so this relies on each write reaching
    // the buffer at once.
    return buffer.data();
}

class Loading {
public:
    explicit Loading(const QByteArray& bytes) {
        m_buffer.setData(bytes);
        m_buffer.open(QIODevice::ReadOnly);
    }
    CRVArchive& ar() { return m_ar; }
    qint64 pos() const { return m_buffer.pos(); }

private:
    // The buffer has to stay declared before the archive, which receives its address during
    // construction. At that moment the buffer is not yet open; the constructor body opens it
    // afterwards.
    QBuffer m_buffer;
    CRVArchive m_ar{&m_buffer, CRVArchive::load};
};

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

TEST(CRVArchiveTest, ScalarAndStringEncodings) {
    // The tag gives the width and not the type: a double, a QSize and a long long all start with
    // 08. A string's count is in UTF-16 units, so "abc" has count 3 and six bytes of text.
    const std::pair<QByteArray, const char*> cases[] = {
        {stored([](CRVArchive& a) { a << true; }), "0101"},
        {stored([](CRVArchive& a) { a << false; }), "0100"},
        {stored([](CRVArchive& a) { a << short(-2); }), "02feff"},
        {stored([](CRVArchive& a) { a << 1.5f; }), "040000c03f"},
        {stored([](CRVArchive& a) { a << 1.5; }), "08000000000000f83f"},
        {stored([](CRVArchive& a) { a << QSize(3, -1); }), "0803000000ffffffff"},
        {stored([](CRVArchive& a) { a << QString("abc"); }), "ff03000000610062006300"},
        {stored([](CRVArchive& a) { a << QString(); }), "ff00000000"},
        {stored([](CRVArchive& a) { a << (long long)-1; }), "08ffffffffffffffff"},
    };
    for (const auto& [bytes, expected] : cases) EXPECT_EQ(bytes.toHex(), QByteArray(expected));
}

TEST(CRVArchiveTest, ValuesReadBack) {
    const QByteArray bytes = stored([](CRVArchive& a) {
        // The leading null character shows that the count, not a terminator, ends the string. The
        // reads below must use the same types in the same order.
        a << QSize(3, -1) << QString(QChar(0)) + "z" << 7u << -9 << 2.25 << (unsigned short)65535;
    });
    Loading in(bytes);
    QSize size;
    QString text = "old";
    unsigned int u = 0;
    int i = 0;
    double d = 0;
    unsigned short s = 0;
    in.ar() >> size >> text >> u >> i >> d >> s;
    EXPECT_EQ(size, QSize(3, -1));
    EXPECT_EQ(text, QString(QChar(0)) + "z");
    EXPECT_EQ(u, 7u);
    EXPECT_EQ(i, -9);
    EXPECT_EQ(d, 2.25);
    EXPECT_EQ(s, 65535);
}

TEST(CRVArchiveTest, BlocksFromStreamsAndDevices) {
    std::string payload(25000, '\0');
    // Since 7 is odd, the bytes run through all 256 values before repeating, so zeros and bytes
    // equal to tags occur inside the block.
    for (size_t k = 0; k < payload.size(); ++k) payload[k] = char(k * 7);
    std::istringstream source(payload);
    const QByteArray bytes = stored([&](CRVArchive& a) { a << source; });
    // The count a8610000 is 0x61a8, which is 25000.
    EXPECT_EQ(bytes.left(5).toHex(), QByteArray("fea8610000"));
    EXPECT_EQ(bytes.size(), 5 + 25000);
    EXPECT_TRUE(source.eof());

    // A string stream built from text writes from the start, so the payload replaces this text.
    std::ostringstream back("will be overwritten from the start, and this part kept too..............");
    Loading in(bytes);
    in.ar() >> back;
    EXPECT_EQ(back.str().substr(0, 25000), payload);

    QBuffer file;
    file.setData(QByteArray("xxhello"));
    file.open(QIODevice::ReadOnly);
    // Only the part from the current position on is stored: five bytes, without the "xx".
    file.seek(2);
    const QByteArray fromDevice = stored([&](CRVArchive& a) { a << file; });
    EXPECT_EQ(fromDevice.toHex(), QByteArray("fe0500000068656c6c6f"));

    std::istringstream empty;
    EXPECT_EQ(stored([&](CRVArchive& a) { a << empty; }).toHex(), QByteArray("fe00000000"));
}

TEST(CRVArchiveTest, SkipReadDataConsumesOneValue) {
    // The second number is tag, count and payload together. The string takes 1 + 4 + 6 = 11 bytes,
    // and the f0 case takes 1 + 4 + 2 = 7, leaving its last two bytes unread.
    const std::pair<QByteArray, qint64> cases[] = {
        {stored([](CRVArchive& a) { a << short(5); }), 3},
        {stored([](CRVArchive& a) { a << QString("abc"); }), 11},
        {hex("fe03000000010203"), 8},
        {hex("00"), 1},
        {hex("0a00000000000000000000"), 11},
        {hex("f00200000001020304"), 7},
    };
    for (const auto& [bytes, consumed] : cases) {
        // The extra bytes let a skip that goes too far show up in the position instead of stopping
        // at the end of the data.
        Loading in(bytes + "tail");
        in.ar().SkipReadData();
        EXPECT_EQ(in.pos(), consumed) << bytes.toHex().toStdString();
    }
}

TEST(CRVArchiveTest, PropertyRecordSkipsUnknownIds) {
    const QByteArray bytes = stored([](CRVArchive& a) {
        a << (unsigned short)1 << 11 << (unsigned short)2 << 22 << CRVArchive::endId;
    });
    EXPECT_EQ(bytes.toHex(), QByteArray("020100040b000000020200041600000002ffff"));
    Loading in(bytes);
    int second = 0;
    // Each id must be followed by exactly one read or one skip, otherwise the next id would be
    // taken from the middle of a value. The end mark is itself written as a two-byte value, ffff.
    for (;;) {
        unsigned short id = 0;
        in.ar() >> id;
        if (id == CRVArchive::endId) break;
        if (id == 2) in.ar() >> second;
        else in.ar().SkipReadData();
    }
    EXPECT_EQ(second, 22);
}

TEST(CRVArchiveTest, DamageIsReportedNotTrusted) {
    // Counts past the end are refused before anything is copied.
    const std::pair<QByteArray, CRVArchiveException::Cause> cases[] = {
        {hex("ffffffff7f41004200"), CRVArchiveException::badCount},
        {hex("fe00000010"), CRVArchiveException::badCount},
        {hex("0400"), CRVArchiveException::endOfFile},
        {hex(""), CRVArchiveException::endOfFile},
    };
    for (const auto& [bytes, cause] : cases) {
        Loading in(bytes);
        QString text;
        try {
            // The first byte selects the target type, so that the read matches the tag and fails
            // on the count or the missing bytes.
            if (bytes.startsWith('\xfe')) {
                std::ostringstream out;
                in.ar() >> out;
            } else if (bytes.startsWith('\xff')) {
                in.ar() >> text;
            } else {
                int v;
                in.ar() >> v;
            }
            FAIL() << bytes.toHex().toStdString();
        } catch (const CRVException& e) {
            // The library's one exception type says it is the archive's, with its cause.
            EXPECT_EQ(e.category(), CRVException::archive);
            // Has to be an ASSERT, since it leaves the test before the static_cast below could be
            // applied to another exception type.
            ASSERT_NE(dynamic_cast<const CRVArchiveException*>(&e), nullptr);
            EXPECT_EQ(static_cast<const CRVArchiveException&>(e).cause(), cause) << bytes.toHex().toStdString();
            EXPECT_FALSE(e.text().isEmpty());
        }
    }
    Loading skip(hex("f0ffffff00"));
    EXPECT_THROW(skip.ar().SkipReadData(), CRVArchiveException);
}

TEST(CRVArchiveTest, DirectionIsEnforced) {
    QBuffer buffer;
    // Open for both directions, so the refusals below must come from the archives and not from the
    // device.
    buffer.open(QIODevice::ReadWrite);
    CRVArchive storing(&buffer, CRVArchive::store);
    int v = 0;
    EXPECT_THROW(storing >> v, CRVArchiveException);
    CRVArchive loading(&buffer, CRVArchive::load);
    EXPECT_THROW(loading << 1, CRVArchiveException);
}

TEST(CRVArchiveTest, ReadingTheWrongWidthFallsOutOfStep) {
    // The bytes are 02 0100 02 0200 02 0300. An int read takes one tag byte and four more, which
    // ends at 5, in the middle of the second value, and the tag 02 does not stop it.
    const QByteArray bytes = stored([](CRVArchive& a) { a << short(1) << short(2) << short(3); });
    Loading in(bytes);
    int wide = 0;
    in.ar() >> wide; // takes the tag and payload of the next value as its bytes
    EXPECT_EQ(in.pos(), 5);
}

} // namespace
