/*
 * Turns script numbers and texts into little-endian bytes at the back of a body, and bytes at its
 * front back into values. Writers convert the double to the field's width, lay it out with
 * storeLittle and hand the bytes to append; readers fetch a fixed-size block through take, the sub
 * methods through peek, and rebuild the value with loadLittle. Both directions share one Buffer,
 * so fields must be read in the order and with the widths in which they were written. Nothing here
 * locks, so a packet belongs to one thread at a time.
 */
#include "ProtocolPacket.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "CCCommon.h"

namespace {

// Fields are little-endian on the wire whatever the host order.
uint64_t loadLittle(const unsigned char* bytes, int k) {
    // Going from the last byte to the first leaves bytes[0] in the lowest eight bits: hex 34 12
    // gives 0x12, then 0x1234.
    uint64_t value = 0;
    for (int i = k - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

// Keeps only the low k bytes, so a number too wide for its field wraps: writeShort(70000) is
// 0x11170, stores hex 70 11 and reads back as 4464.
void storeLittle(unsigned char* bytes, uint64_t value, int k) {
    for (int i = 0; i < k; ++i)
        bytes[i] = (unsigned char)(value >> (8 * i));
}

}  // namespace

ProtocolPacket::ProtocolPacket() : m_type(0) {}

ProtocolPacket::ProtocolPacket(const char* data, int length) : m_type(0) {
    if (data && length > 0)
        m_buffer.copyIn(data, (uint32_t)length);
}

ProtocolPacket::ProtocolPacket(const char* data, size_t available, double length) : m_type(0) {
    uint32_t wanted = toOffset(length);
    if (!data || wanted == 0)
        return;
    if (wanted > available) {
        cocos2d::CCLog("ProtocolPacket: new with %u bytes of a %zu-byte text; %zu copied", wanted,
                       available, available);
        // The narrowing loses nothing, since available is below the 32-bit count here.
        wanted = (uint32_t)available;
    }
    if (wanted > 0)
        m_buffer.copyIn(data, wanted);
}

ProtocolPacket::~ProtocolPacket() {}

// The range tests come before the cast because converting an out-of-range double to an integer is
// undefined in C++.
int32_t ProtocolPacket::toInt32(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return (int32_t)value;
}

int64_t ProtocolPacket::toInt64(double value) {
    if (std::isnan(value))
        return 0;
    // As a double this literal rounds to 2^63, one above INT64_MAX, so >= catches exactly the
    // values the cast cannot hold.
    if (value >= 9223372036854775807.0)
        return INT64_MAX;
    if (value <= -9223372036854775808.0)
        return INT64_MIN;
    return (int64_t)value;
}

// Negative numbers and NaN become 0: writeString's default width of -1 thus means no padding, and
// a negative offset peeks at the front.
uint32_t ProtocolPacket::toOffset(double value) {
    if (std::isnan(value) || value <= 0)
        return 0;
    if (value >= 4294967295.0)
        return UINT32_MAX;
    return (uint32_t)value;
}

void ProtocolPacket::append(const void* bytes, uint32_t k) {
    if (m_buffer.writeAvailable() < k) {
        // Buffer::reserve rounds the total write space up to twice the request: the first
        // writeChar on an empty body asks for 64 and gets a 128-byte segment.
        uint32_t grow = std::min<uint32_t>(std::max<uint32_t>(64, m_buffer.readAvailable()), 65536);
        m_buffer.reserve(std::max(k, grow));
    }
    m_buffer.copyIn(bytes, k);
}

void ProtocolPacket::type(double n) {
    m_type = toInt32(n);
}

bool ProtocolPacket::take(void* out, uint32_t k, const char* operation) {
    if (m_buffer.readAvailable() < k) {
        cocos2d::CCLog("ProtocolPacket: %s needs %u bytes, %u left", operation, k,
                       m_buffer.readAvailable());
        // Most readers ignore the result and decode the block anyway, so it must be zeroed for
        // them to return zero.
        std::memset(out, 0, k);
        return false;
    }
    m_buffer.copyOut(out, k);
    m_buffer.consume(k);
    return true;
}

bool ProtocolPacket::peek(void* out, double offset, uint32_t k, const char* operation) {
    uint32_t at = toOffset(offset);
    // The sum is taken in 64 bits, because an offset saturated at 4294967295 plus k would wrap to
    // a small number and pass.
    if ((uint64_t)at + k > m_buffer.readAvailable()) {
        cocos2d::CCLog("ProtocolPacket: %s at %u needs %u bytes, %u held", operation, at, k,
                       m_buffer.readAvailable());
        std::memset(out, 0, k);
        return false;
    }
    m_buffer.copyOut(out, at, k);
    return true;
}

int ProtocolPacket::readChar() {
    unsigned char b[1];
    take(b, 1, "readChar");
    // The cast restores the sign: byte 0xFF is -1 here and 255 from readUChar.
    return (int8_t)b[0];
}

int ProtocolPacket::readUChar() {
    unsigned char b[1];
    take(b, 1, "readUChar");
    return b[0];
}

int ProtocolPacket::subChar(double offset) {
    unsigned char b[1];
    peek(b, offset, 1, "subChar");
    return (int8_t)b[0];
}

void ProtocolPacket::writeChar(double value) {
    unsigned char b[1];
    storeLittle(b, (uint32_t)toInt32(value), 1);
    append(b, 1);
}

int ProtocolPacket::readShort() {
    unsigned char b[2];
    take(b, 2, "readShort");
    return (int16_t)loadLittle(b, 2);
}

int ProtocolPacket::readUShort() {
    unsigned char b[2];
    take(b, 2, "readUShort");
    return (uint16_t)loadLittle(b, 2);
}

int ProtocolPacket::subShort(double offset) {
    unsigned char b[2];
    peek(b, offset, 2, "subShort");
    return (int16_t)loadLittle(b, 2);
}

void ProtocolPacket::writeShort(double value) {
    unsigned char b[2];
    storeLittle(b, (uint32_t)toInt32(value), 2);
    append(b, 2);
}

int ProtocolPacket::readInt() {
    unsigned char b[4];
    take(b, 4, "readInt");
    return (int32_t)(uint32_t)loadLittle(b, 4);
}

unsigned int ProtocolPacket::readUInt() {
    unsigned char b[4];
    take(b, 4, "readUInt");
    return (uint32_t)loadLittle(b, 4);
}

void ProtocolPacket::writeInt(double value) {
    unsigned char b[4];
    storeLittle(b, (uint32_t)toInt32(value), 4);
    append(b, 4);
}

double ProtocolPacket::readFloat() {
    unsigned char b[4];
    take(b, 4, "readFloat");
    uint32_t bits = (uint32_t)loadLittle(b, 4);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

void ProtocolPacket::writeFloat(double value) {
    // Precision is lost here: 0.1 reads back as about 0.100000001.
    float single = (float)value;
    uint32_t bits;
    std::memcpy(&bits, &single, 4);
    unsigned char b[4];
    storeLittle(b, bits, 4);
    append(b, 4);
}

double ProtocolPacket::readDouble() {
    unsigned char b[8];
    take(b, 8, "readDouble");
    uint64_t bits = loadLittle(b, 8);
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

void ProtocolPacket::writeDouble(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    unsigned char b[8];
    storeLittle(b, bits, 8);
    append(b, 8);
}

double ProtocolPacket::readLongLong() {
    unsigned char b[8];
    take(b, 8, "readLongLong");
    // A double holds integers exactly only up to 2^53, so 9007199254740993 comes back as
    // 9007199254740992.
    return (double)(int64_t)loadLittle(b, 8);
}

std::string ProtocolPacket::readLLongString() {
    unsigned char b[8];
    if (!take(b, 8, "readLLongString"))
        return std::string();
    uint64_t v = loadLittle(b, 8);
    char text[32];
    // The second byte from the top prints in hex, the others in decimal, the low 16 bits as one
    // number: 0x0A1F030405060007 gives 101f030405067. A decimal byte above 99 takes three digits,
    // so the length varies, up to 22 characters.
    std::snprintf(text, sizeof text, "%02d%02x%02d%02d%02d%02d%d", (int)((v >> 56) & 0xff),
                  (unsigned)((v >> 48) & 0xff), (int)((v >> 40) & 0xff), (int)((v >> 32) & 0xff),
                  (int)((v >> 24) & 0xff), (int)((v >> 16) & 0xff), (int)(v & 0xffff));
    return text;
}

void ProtocolPacket::writeLongLong(double value) {
    unsigned char b[8];
    storeLittle(b, (uint64_t)toInt64(value), 8);
    append(b, 8);
}

std::string ProtocolPacket::readString(double n) {
    uint32_t k = toOffset(n);
    if (k == 0)
        return std::string();
    if (m_buffer.readAvailable() < k) {
        cocos2d::CCLog("ProtocolPacket: readString needs %u bytes, %u left", k,
                       m_buffer.readAvailable());
        return std::string();
    }
    std::vector<char> text(k);
    m_buffer.copyOut(text.data(), k);
    // The whole field goes, even when the text ends early: "ab" in a field of 4 consumes 4 bytes.
    m_buffer.consume(k);
    return std::string(text.data(), strnlen(text.data(), k));
}

void ProtocolPacket::writeString(std::string& text, double n) {
    uint32_t width = toOffset(n);
    if (width > kMaxStringLength) {
        cocos2d::CCLog("ProtocolPacket: writeString length %u is above %u; nothing written", width,
                       kMaxStringLength);
        return;
    }
    // The width pads but does not cut: "ab" with width 5 gets three zero bytes, "abcdef" with
    // width 4 is written whole.
    size_t length = strnlen(text.c_str(), text.size());
    append(text.data(), (uint32_t)length);
    if (width >= 1 && length < width) {
        std::vector<unsigned char> zeros(width - length, 0);
        append(zeros.data(), (uint32_t)zeros.size());
    }
}
