// Process entry of the desktop client.
#include "AppDelegate.h"
#include "Shell.h"

// The one application object: constructed before main runs, it is the engine's shared
// application from then on; destroying it at exit ends the audio engine.
static AppDelegate s_sharedApplication;

int main(int argc, char** argv) {
    return brightmoor::runShell(argc, argv, s_sharedApplication);
}
