/*
 * Keeps both hook lists and the frame count in one static object, and runs each list in the order
 * its hooks were added.
 */
#include "FrameHooks.h"

#include <vector>

namespace brightmoor {

namespace {

struct Hooks {
    std::vector<FrameHook> before;
    std::vector<FrameHook> after;
    long frame = 0;
};

Hooks& hooks() {
    static Hooks h;
    return h;
}

}  // namespace

void addBeforeFrameHook(FrameHook hook) {
    hooks().before.push_back(std::move(hook));
}

void addAfterFrameHook(FrameHook hook) {
    hooks().after.push_back(std::move(hook));
}

void clearFrameHooks() {
    hooks() = Hooks();
}

void runBeforeFrameHooks() {
    Hooks& h = hooks();
    ++h.frame;
    // A hook must not add to the list being run: growing the vector invalidates this loop's
    // iterators.
    for (const FrameHook& hook : h.before)
        hook(h.frame);
}

void runAfterFrameHooks() {
    Hooks& h = hooks();
    for (const FrameHook& hook : h.after)
        hook(h.frame);
}

long currentFrame() {
    return hooks().frame;
}

}  // namespace brightmoor
