// A session recording is read from a file anyone may have edited or cut short. Any bytes must
// be read or refused with a reason, never fault; what is read must hold together: every
// response and pending mark belongs to a recorded request, no request has both, frame numbers
// are in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "FuzzSupport.h"
#include "SessionRecording.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    static const std::string path = bmfuzz::scratchDir() + "/input.rec";
    if (!bmfuzz::writeFile(path, data, size))
        return 0;
    brightmoor::Recording recording;
    std::string error;
    if (!brightmoor::readRecording(path, recording, error)) {
        if (error.empty())
            abort();  // a refusal always says why
        return 0;
    }
    if (recording.frames.empty() || recording.version < 1 || recording.version > 2)
        abort();
    std::set<long> requests;
    for (const auto& frame : recording.frames) {
        if (frame.first < 1 || frame.first > recording.lastFrame)
            abort();
        for (const brightmoor::RecordedHttp& h : frame.second.http) {
            if (h.what == "request")
                requests.insert(h.id);
            else if (h.what != "progress")
                abort();
        }
        for (const brightmoor::RecordedHttp& check : frame.second.checks) {
            if (check.what != "check" || (!check.succeed && !check.body.empty()))
                abort();
        }
    }
    for (const auto& response : recording.responses) {
        if (!requests.count(response.first) || recording.pending.count(response.first))
            abort();
    }
    for (long id : recording.pending) {
        if (!requests.count(id))
            abort();
    }
    return 0;
}
