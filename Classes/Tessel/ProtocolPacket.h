// ProtocolPacket: a 32-bit message type and a body of little-endian fields. Writes append at the
// back, reads consume from the front, sub operations peek at an offset. A read or sub past the
// end of the body reads nothing: it returns zero (the empty text for strings), consumes
// nothing and logs the attempt, because the bytes usually come from the server.
#ifndef __PROTOCOL_PACKET_H__
#define __PROTOCOL_PACKET_H__

#include <cstdint>
#include <string>

#include "buffer.h"

class ProtocolPacket {
public:
    ProtocolPacket();
    // A body of the first `length` bytes at `data` (zero bytes included); a negative length
    // gives an empty body. The caller vouches for `length` readable bytes.
    ProtocolPacket(const char* data, int length);
    // A body of the first `length` bytes of a text that holds `dataLength` bytes (the scripts'
    // constructor); a longer length is cut to the text (with a log line), never read past it.
    ProtocolPacket(const char* data, size_t dataLength, double length);
    ~ProtocolPacket();

    int type() const { return m_type; }
    // The script setter: the number converted toward zero to 32 bits (saturating).
    void type(double n);
    void setType(int32_t type) { m_type = type; }

    int getIntLength() const { return 4; }
    int getCharLength() const { return 1; }
    int getShortLength() const { return 2; }
    int getFloatLength() const { return 4; }
    int getDoubleLength() const { return 8; }
    int getLongLongLength() const { return 8; }

    int readChar();
    int readUChar();
    int subChar(double offset);
    void writeChar(double value);

    int readShort();
    int readUShort();
    int subShort(double offset);
    void writeShort(double value);

    int readInt();
    unsigned int readUInt();
    void writeInt(double value);

    double readFloat();
    void writeFloat(double value);

    double readDouble();
    void writeDouble(double value);

    double readLongLong();
    std::string readLLongString();
    void writeLongLong(double value);

    // Consumes exactly n bytes and returns those before the first zero byte.
    std::string readString(double n);
    // Appends the text up to its first zero byte, padded with zero bytes to n when n >= 1 and
    // the text is shorter. The text is left as it was (the script sees it pushed back). An n
    // above kMaxStringLength is refused with a log line and nothing is appended.
    void writeString(std::string& text, double n = -1);
    static const uint32_t kMaxStringLength = 1u << 20;

    unsigned int size() const { return m_buffer.readAvailable(); }
    Tessel::Buffer* buffer() { return &m_buffer; }
    void release() { delete this; }

    // Conversions of script numbers, exposed for the other users of the field encodings.
    static int32_t toInt32(double value);
    static int64_t toInt64(double value);
    static uint32_t toOffset(double value);

private:
    // Copies k bytes from the front (consuming them); false, with a log line, when fewer remain.
    bool take(void* out, uint32_t k, const char* operation);
    bool peek(void* out, double offset, uint32_t k, const char* operation);
    // Writes fill the write space the body keeps, which grows with the body (64 bytes at first,
    // then as much as the body holds, at most 64 KiB at a time), so a body built field by
    // field is a few segments, not one per field.
    void append(const void* bytes, uint32_t k);

    int32_t m_type;
    Tessel::Buffer m_buffer;
};

#endif
