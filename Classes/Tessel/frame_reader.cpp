/*
 * Turns received bytes into ProtocolPacket objects by two routes that share one little-endian
 * reader. The streaming route peeks at a header, waits until the whole frame is buffered, cuts it
 * off, deciphers it if flagged, shows it to the tap and delivers it. The blocking route pulls
 * bytes through a callback until one frame is complete, and neither deciphers nor taps.
 */
#include "frame_reader.h"

#include "CCCommon.h"
#include "crypto_helper.h"
#include "frame_tap.h"

namespace Tessel {

namespace {
uint32_t loadLittle32(const unsigned char* bytes) {
    return (uint32_t)bytes[0] | ((uint32_t)bytes[1] << 8) | ((uint32_t)bytes[2] << 16) |
           ((uint32_t)bytes[3] << 24);
}
}  // namespace

bool cutServerFrames(Buffer& input, const std::function<AesCipher*()>& readCipher,
                     const std::function<void(ProtocolPacket*)>& deliver) {
    while (input.readAvailable() > 4) {
        unsigned char headerBytes[4];
        input.copyOut(headerBytes, 4);
        uint32_t header = loadLittle32(headerBytes);
        // Bytes 0C 00 01 00 load as 0x0001000C: length 12, header included, and flagged, so the
        // body is 8 bytes.
        uint32_t length = header & 0xffff;
        bool flagged = ((header >> 16) & 0xff) != 0;
        if (length < 4) {
            cocos2d::CCLog("GameConnection: frame length %u is below the header; stream dropped",
                           length);
            return false;
        }
        // The header was copied, not consumed, so a later call starts again from it.
        if (input.readAvailable() < length)
            break;
        // The frame leaves the input before the checks below, so each `continue` resumes at the
        // next header.
        input.consume(4);
        Buffer body;
        body.copyIn(input, length - 4);
        input.consume(length - 4);
        if (length < 8) {
            cocos2d::CCLog("GameConnection: frame of %u bytes has no message type; dropped",
                           length);
            continue;
        }
        AesCipher* cipher = flagged ? readCipher() : nullptr;
        if (cipher && !cipher->decryptInPlace(body)) {
            cocos2d::CCLog(
                "GameConnection: encrypted frame of %u bytes is not whole blocks; dropped", length);
            continue;
        }
        ProtocolPacket* packet = new ProtocolPacket();
        packet->buffer()->copyIn(body);
        if (packet->size() < 4) {
            cocos2d::CCLog("GameConnection: deciphered frame has no message type; dropped");
            delete packet;
            continue;
        }
        unsigned char typeBytes[4];
        packet->buffer()->copyOut(typeBytes, 4);
        // Must run before the type is consumed, since the tap's packet starts with it.
        tapFrame(false, (int32_t)loadLittle32(typeBytes), length, flagged, 0, *packet->buffer());
        packet->buffer()->consume(4);
        packet->setType((int32_t)loadLittle32(typeBytes));
        deliver(packet);
    }
    return true;
}

ProtocolPacket* readRawFrame(const std::function<int(Buffer&, uint32_t)>& receive) {
    const uint32_t chunk = 2048;
    Buffer frame;
    while (frame.readAvailable() < 4) {
        if (receive(frame, 4 - frame.readAvailable()) < 1)
            return nullptr;
    }
    unsigned char headerBytes[4];
    frame.copyOut(headerBytes, 4);
    // A length of 0x8000 or more turns negative, which skips the loop and returns null below.
    int length = (int16_t)(loadLittle32(headerBytes) & 0xffff);
    while ((int)frame.readAvailable() < length) {
        // For length 5000 with 4 bytes held, 4996 are missing: full reads ask for 2048, 2048, then
        // 900.
        uint32_t missing = (uint32_t)length - frame.readAvailable();
        if (receive(frame, missing < chunk ? missing : chunk) < 1)
            return nullptr;
    }
    if (length < 8)
        return nullptr;
    frame.consume(4);
    unsigned char typeBytes[4];
    frame.copyOut(typeBytes, 4);
    frame.consume(4);
    ProtocolPacket* packet = new ProtocolPacket();
    packet->setType((int32_t)loadLittle32(typeBytes));
    packet->buffer()->copyIn(frame);
    return packet;
}

}  // namespace Tessel
