/*
 * Formats each frame event as one line of text and registers a tap that writes that line to the
 * log.
 */
#include "NetTrace.h"

#include "CCCommon.h"
#include "frame_tap.h"

namespace brightmoor {

namespace {

void traceFrame(const Tessel::FrameTapEvent& event) {
    cocos2d::CCLog("%s", netTraceLine(event).c_str());
}

}  // namespace

std::string netTraceLine(const Tessel::FrameTapEvent& event) {
    static const char digits[] = "0123456789abcdef";
    std::string line = event.outgoing ? "net: sent type " : "net: received type ";
    line += std::to_string(event.type) + ", " + std::to_string(event.wireLength) + " bytes, ";
    if (event.encrypted) {
        line += "encrypted";
        if (event.outgoing)
            line += ", seq " + std::to_string(event.sequence);
    } else {
        line += "plain";
    }
    line += ": ";
    // An event without a packet counts as empty, so the line ends after the colon.
    uint32_t size = event.packet ? event.packet->readAvailable() : 0;
    uint32_t shown = size < kTracedBytes ? size : kTracedBytes;
    unsigned char bytes[kTracedBytes];
    // Copies at most kTracedBytes, the size of the stack buffer; a packet of 100 bytes gives 128
    // hex digits and "...".
    if (shown)
        event.packet->copyOut(bytes, shown);
    for (uint32_t i = 0; i < shown; ++i) {
        line += digits[bytes[i] >> 4];
        line += digits[bytes[i] & 15];
    }
    if (size > shown)
        line += "...";
    return line;
}

void startNetTrace() {
    Tessel::setFrameTap(traceFrame);
}

}  // namespace brightmoor
