// Cutting server frames out of the received byte stream: the 16-bit length and the flag byte
// of each header, deciphering of flagged payloads, and the message type. Everything here is
// outside input: every length is checked before it is used, and nothing stops the process.
#ifndef __TESSEL_FRAME_READER_H__
#define __TESSEL_FRAME_READER_H__

#include <functional>
#include <string>

#include "ProtocolPacket.h"
#include "buffer.h"
#include "crypto_helper.h"

namespace Tessel {

// Cuts every complete frame from the front of `input` and hands each packet to `deliver`
// (which takes ownership). `readCipher` is asked for the read key's cipher when a flagged frame
// arrives (null: no key, the payload is left as it is); a flagged payload is deciphered where it
// lies in the input's arrays. Frames that cannot make a packet are dropped with a
// log line: a length of 4 to 7 (no message type), a flagged payload that is not whole cipher
// blocks or deciphers to fewer than 4 bytes. A length below 4 loses the framing itself: the
// function then returns false and leaves the rest of the input where it is.
bool cutServerFrames(Buffer& input, const std::function<AesCipher*()>& readCipher,
                     const std::function<void(ProtocolPacket*)>& deliver);

// The synchronous read of one plain frame (readRawPacket, before start). `receive` appends at
// most the given number of bytes and returns their count, 0 at the end of the stream or -1 on
// a failure. No more bytes are asked for than the frame needs, so a following frame stays with
// the source. Null when the stream ends or fails first, or when the length (the low 16 bits of
// the header, signed) is below 8; the flag bits are ignored and nothing is deciphered.
ProtocolPacket* readRawFrame(const std::function<int(Buffer&, uint32_t)>& receive);

}  // namespace Tessel

#endif
