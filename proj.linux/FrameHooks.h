// Work the shell's developer tools do around every frame (hot reload, recording, replay,
// statistics). The frame loop of a run and the test kit's frame steps both call
// runBeforeFrameHooks just before the director draws a frame and runAfterFrameHooks just after,
// so a tool sees the same frames in a window, headless and under --test.
#ifndef __BRIGHTMOOR_FRAME_HOOKS_H__
#define __BRIGHTMOOR_FRAME_HOOKS_H__

#include <functional>

namespace brightmoor {

// `frame` counts the frames of the run from 1 (the frame about to be drawn, or just drawn).
using FrameHook = std::function<void(long frame)>;

void addBeforeFrameHook(FrameHook hook);
void addAfterFrameHook(FrameHook hook);
// Drops every hook and starts the count again (tests of the tools).
void clearFrameHooks();

// The frame loop's calls. runBeforeFrameHooks moves the count on.
void runBeforeFrameHooks();
void runAfterFrameHooks();

// The frame being drawn (0 before the first one).
long currentFrame();

}  // namespace brightmoor

#endif
