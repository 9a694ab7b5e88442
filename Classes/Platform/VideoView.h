// Full-screen video for the scripts. This client has no video decoder: a playback ends at once,
// as an unplayable file does, and its end handler runs on a later frame, once.
#ifndef __VIDEO_VIEW_H__
#define __VIDEO_VIEW_H__

class VideoView {
public:
    // Plays the file (resolved through the search paths) and calls the handler with no
    // arguments when playback ends.
    static void playVideo(const char* fileName, int handler);
};

#endif
