// The global utility functions of the scripts: a millisecond clock, the platform code, layout
// anchors from the visible area and from node sizes, a log line, a date text and the busy
// indicator switches. Registered in the global module (GlobalFunctions.pkg).
#ifndef __GLOBAL_FUNCTIONS_H__
#define __GLOBAL_FUNCTIONS_H__

#include <string>

#include "CCNode.h"

// Milliseconds since 1970-01-01 UTC (through the clock seam).
double getTimestamp();
// Always 1.
int get_platform_type();

// Kept for the scripts; nothing sets them on this platform, so all three are 0.
float getGameWindowWidth();
float getGameWindowHeight();
float getGameWindowScale();

// Anchors of the director's visible area (0 × 0 before the GL view exists).
float ui_x_left();
float ui_x_middle();
float ui_x_right();
float ui_y_top();
float ui_y_middle();
float ui_y_bottom();

// Anchors inside a node's content size; 0 for a nil node.
float ui_node_left(cocos2d::CCNode* node);
float ui_node_xmiddle(cocos2d::CCNode* node);
float ui_node_right(cocos2d::CCNode* node);
float ui_node_top(cocos2d::CCNode* node);
float ui_node_ymiddle(cocos2d::CCNode* node);
float ui_node_bottom(cocos2d::CCNode* node);

// One engine log line with the text.
void game_log(const char* text);

// "month-day hour:minute" (no leading zeros) of a time in seconds since 1970, in the fixed
// zone nine hours ahead of UTC. The number is truncated to a 32-bit signed integer first
// (values outside that range wrap around, NaN counts as 0).
std::string getGMTTime(double seconds);

// The director's busy indicator: shown it blocks every touch and ticks the progress handler.
void showProgress();
void closeProgress();
// Installs the tick delivery and stores the handler (the latest one wins).
void setProgressHandle(int handler);

#endif
