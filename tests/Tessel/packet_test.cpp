// ProtocolPacket: the field encodings, the conversions of script numbers, strings and reads past
// the end of the body.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ProtocolPacket.h"

namespace {

// These tests pin the bytes a ProtocolPacket produces and the values it reads back. Written bodies
// are dumped by bodyHex, which copies the bytes out without consuming them, so a packet can still
// be read afterwards. Read tests start from raw bytes through packetOf and then read from the
// front. Each successful read removes its bytes, so the order of the reads and the size checks
// between them matter.
std::string bodyHex(ProtocolPacket& packet) {
    std::string bytes(packet.size(), '\0');
    packet.buffer()->copyOut(&bytes[0], packet.size());
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // The loop variable is unsigned so that a byte such as ff gives the indexes 15 and 15; a
    // signed char would shift to a negative index.
    for (unsigned char c : bytes) {
        if (!out.empty())
            out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The length is passed along with the pointer, so zero bytes inside the string reach the packet.
// The caller ends the packet's life with release().
ProtocolPacket* packetOf(const std::string& bytes) {
    return new ProtocolPacket(bytes.data(), (int)bytes.size());
}

}  // namespace

TEST(ProtocolPacket, WriteThenReadInt) {
    ProtocolPacket p;
    p.writeInt(1);
    EXPECT_EQ(p.size(), 4u);
    EXPECT_EQ(p.readInt(), 1);
    EXPECT_EQ(p.size(), 0u);
}

TEST(ProtocolPacket, WriteEncodings) {
    // The writers are plain function pointers, so the lambdas in the table cannot capture
    // anything.
    struct Case {
        const char* name;
        void (*write)(ProtocolPacket&);
        const char* bytes;
    };
    // Int and long long clamp to their range and drop fractions toward zero, while short and char
    // keep the low bits. 70000 is 0x11170, so the short is 0x1170, stored low byte first as 70 11;
    // 300 is 0x12c, so the char is 2c.
    const Case cases[] = {
        {"int saturates", [](ProtocolPacket& p) { p.writeInt(3000000000.0); }, "ff ff ff 7f"},
        {"int low bound", [](ProtocolPacket& p) { p.writeInt(-3000000000.0); }, "00 00 00 80"},
        {"int truncates", [](ProtocolPacket& p) { p.writeInt(-1.9); }, "ff ff ff ff"},
        {"int NaN", [](ProtocolPacket& p) { p.writeInt(std::nan("")); }, "00 00 00 00"},
        {"short low bits", [](ProtocolPacket& p) { p.writeShort(70000); }, "70 11"},
        {"char low bits", [](ProtocolPacket& p) { p.writeChar(-1); }, "ff"},
        {"char 300", [](ProtocolPacket& p) { p.writeChar(300); }, "2c"},
        {"float", [](ProtocolPacket& p) { p.writeFloat(1.5); }, "00 00 c0 3f"},
        {"double", [](ProtocolPacket& p) { p.writeDouble(1.0); }, "00 00 00 00 00 00 f0 3f"},
        {"long long", [](ProtocolPacket& p) { p.writeLongLong(-2.5); }, "fe ff ff ff ff ff ff ff"},
        {"long long saturates", [](ProtocolPacket& p) { p.writeLongLong(1e30); },
         "ff ff ff ff ff ff ff 7f"},
        {"string padded",
         [](ProtocolPacket& p) {
             std::string s = "ab";
             p.writeString(s, 4);
         },
         "61 62 00 00"},
        {"string longer than n",
         [](ProtocolPacket& p) {
             // n is a minimum width, not a limit: all six bytes go out although n is 4.
             std::string s = "abcdef";
             p.writeString(s, 4);
         },
         "61 62 63 64 65 66"},
        {"string no n",
         [](ProtocolPacket& p) {
             // Without n there is neither padding nor a terminating zero.
             std::string s = "ab";
             p.writeString(s);
         },
         "61 62"},
        {"string cut at zero",
         [](ProtocolPacket& p) {
             // The explicit length keeps the zero and the b in s. Writing stops at that zero, then
             // pads to 3, so the b is lost.
             std::string s("a\0b", 3);
             p.writeString(s, 3);
         },
         "61 00 00"},
    };
    for (const Case& c : cases) {
        // A new packet for each case keeps the bytes of one encoding out of the next.
        ProtocolPacket p;
        c.write(p);
        EXPECT_EQ(bodyHex(p), c.bytes) << c.name;
    }
}

// A body built field by field fills the write space it keeps instead of adding one segment per
// field: 64 bytes are one segment, 16 KiB a handful, and the bytes are those written.
TEST(ProtocolPacket, SuccessiveWritesFillOneSegment) {
    // The second number is an upper bound, not an exact count: 4096 ints are 16384 bytes and may
    // take up to ten segments.
    const struct {
        int ints;
        size_t maxSegments;
    } cases[] = {{1, 1}, {16, 1}, {256, 4}, {4096, 10}};
    for (const auto& c : cases) {
        ProtocolPacket p;
        for (int i = 0; i < c.ints; ++i)
            p.writeInt(i);
        // Segments are counted before the reads below, which consume the body.
        EXPECT_LE(p.buffer()->segmentCount(), c.maxSegments) << c.ints;
        EXPECT_EQ(p.size(), 4u * c.ints);
        for (int i = 0; i < c.ints; ++i)
            ASSERT_EQ(p.readInt(), i) << c.ints;
    }
    ProtocolPacket mixed;
    mixed.writeChar(1);
    mixed.writeShort(2);
    mixed.writeInt(3);
    EXPECT_EQ(mixed.buffer()->segmentCount(), 1u);
    // Fields are packed without alignment: 1 + 2 + 4 bytes give 7.
    EXPECT_EQ(bodyHex(mixed), "01 02 00 03 00 00 00");
}

TEST(ProtocolPacket, ReadsSignedAndUnsigned) {
    // The reads below split the ten bytes as 1 + 1 + 2 + 4 + 2. The same ff bits give 255 or -1
    // depending on the signedness of the read.
    ProtocolPacket* p = packetOf(std::string("\xff\xff\xfe\xff\xff\xff\xff\xff\xff\xff", 10));
    EXPECT_EQ(p->readUChar(), 255);
    EXPECT_EQ(p->readChar(), -1);
    EXPECT_EQ(p->readShort(), -2);
    EXPECT_EQ(p->readUInt(), 4294967295u);
    EXPECT_EQ(p->readUShort(), 65535);
    p->release();
    ProtocolPacket* q =
        packetOf(std::string("\x00\x00\xc0\x3f\x01\x00\x00\x00\x00\x00\x00\x80", 12));
    EXPECT_EQ(q->readFloat(), 1.5);
    // The stored integer is -2^63 + 1. As a double both it and the literal round to -2^63, so this
    // check does not see the lowest bit.
    EXPECT_EQ(q->readLongLong(), -9223372036854775807.0);
    q->release();
}

TEST(ProtocolPacket, SubReadsDoNotConsume) {
    ProtocolPacket* p = packetOf("\x01\x02\x03");
    EXPECT_EQ(p->subChar(2), 3);
    EXPECT_EQ(p->size(), 3u);
    // Offset 1 covers the bytes 02 03, and the low byte comes first.
    EXPECT_EQ(p->subShort(1), 0x0302);
    EXPECT_EQ(p->subChar(-4), 1);  // a negative offset becomes 0
    EXPECT_EQ(p->size(), 3u);
    p->release();
}

TEST(ProtocolPacket, ReadStringStopsAtZeroButConsumesAll) {
    ProtocolPacket* p = packetOf(std::string("ab\0c", 4) + "xyz");
    EXPECT_EQ(p->readString(0), "");
    EXPECT_EQ(p->size(), 7u);
    // All four bytes are consumed although the text ends at the zero; the c does not leak into the
    // next read.
    EXPECT_EQ(p->readString(4), "ab");
    EXPECT_EQ(p->size(), 3u);
    EXPECT_EQ(p->readString(3), "xyz");
    p->release();
}

TEST(ProtocolPacket, DataConstructorCopiesZeroBytes) {
    std::string text("ab\0d", 4);
    ProtocolPacket* p = new ProtocolPacket(text.data(), 4);
    EXPECT_EQ(p->size(), 4u);
    EXPECT_EQ(bodyHex(*p), "61 62 00 64");
    text[0] = 'z';  // copied, not shared
    EXPECT_EQ(p->readUChar(), 0x61);
    p->release();
    ProtocolPacket negative("abc", -3);
    EXPECT_EQ(negative.size(), 0u);
}

TEST(ProtocolPacket, LongLongAsText) {
    // The text runs from the last byte back to the third, each with at least two digits, the
    // second of them in hex and the others in decimal. The first two bytes follow as one unpadded
    // 16-bit number. In the second case 0a 0b 0c 0d 0e 0f give 10 0b 12 13 14 15, and 0x1011 gives
    // 4113.
    const std::pair<std::string, const char*> cases[] = {
        {std::string("\x08\x07\x06\x05\x04\x03\x02\x01", 8), "0102030405061800"},
        {std::string("\x11\x10\x0f\x0e\x0d\x0c\x0b\x0a", 8), "100b121314154113"},
        {std::string(8, '\0'), "0000000000000"},
        {std::string(8, '\xff'), "255ff25525525525565535"},
    };
    for (const auto& c : cases) {
        ProtocolPacket* p = packetOf(c.first);
        EXPECT_EQ(p->readLLongString(), c.second);
        EXPECT_EQ(p->size(), 0u);
        p->release();
    }
}

// A read past the end reads nothing: zero (or the empty text) and nothing consumed.
TEST(ProtocolPacket, ReadsPastTheEndGiveZeroAndConsumeNothing) {
    ProtocolPacket* p = packetOf("\x05\x06\x07");
    EXPECT_EQ(p->readInt(), 0);
    EXPECT_EQ(p->readDouble(), 0.0);
    EXPECT_EQ(p->readLongLong(), 0.0);
    EXPECT_EQ(p->readLLongString(), "");
    EXPECT_EQ(p->readString(4), "");
    // A short at offset 2 would need bytes 2 and 3, and the body ends after byte 2.
    EXPECT_EQ(p->subShort(2), 0);
    EXPECT_EQ(p->subChar(3), 0);
    EXPECT_EQ(p->subChar(1e12), 0);
    EXPECT_EQ(p->size(), 3u);
    EXPECT_EQ(p->readShort(), 0x0605);
    // One byte is left, too few for a short, and it stays for the readChar that follows.
    EXPECT_EQ(p->readShort(), 0);
    EXPECT_EQ(p->readChar(), 7);
    EXPECT_EQ(p->readChar(), 0);
    p->release();
}

TEST(ProtocolPacket, TypeConversion) {
    ProtocolPacket p;
    EXPECT_EQ(p.type(), 0);
    p.type(7.9);
    EXPECT_EQ(p.type(), 7);
    // A type beyond the int range is clamped to the largest int, as writeInt does.
    p.type(1e20);
    EXPECT_EQ(p.type(), 2147483647);
}
