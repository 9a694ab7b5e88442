/*
 * Completes a playback without showing anything: playVideo hands the script handler to a
 * VideoPlayback, and the scheduler calls its finish, which runs the handler through the Lua stack.
 * Once playVideo returns, the scheduler's reference is the only one it leaves behind.
 */
#include "VideoView.h"

#include <string>

#include "CCDirector.h"
#include "CCFileUtils.h"
#include "CCLuaEngine.h"
#include "CCScheduler.h"
#include "CCScriptSupport.h"

using namespace cocos2d;

namespace {

// One playback: keeps itself alive (scheduled on the director's scheduler) until its end runs.
class VideoPlayback : public CCObject {
public:
    explicit VideoPlayback(int handler) : m_handler(handler) {}

    void start() {
        // Interval 0 asks for a call on every frame; finish unschedules itself, which makes it a
        // single call.
        CCDirector::sharedDirector()->getScheduler()->scheduleSelector(
            schedule_selector(VideoPlayback::finish), this, 0, false);
    }

    void finish(float) {
        // Unscheduling may drop the last reference, so this one keeps m_handler readable until the
        // script call is over.
        retain();
        CCDirector::sharedDirector()->getScheduler()->unscheduleSelector(
            schedule_selector(VideoPlayback::finish), this);
        CCScriptEngineProtocol* installed =
            CCScriptEngineManager::sharedManager()->getScriptEngine();
        CCLuaEngine* engine = dynamic_cast<CCLuaEngine*>(installed);
        if (engine && engine->getLuaStack() && m_handler != 0) {
            CCLuaStack* stack = engine->getLuaStack();
            stack->clean();
            stack->executeFunctionByHandler(m_handler, 0);
            stack->clean();
        }
        release();
    }

private:
    int m_handler;
};

}  // namespace

void VideoView::playVideo(const char* fileName, int handler) {
    std::string path =
        CCFileUtils::sharedFileUtils()->fullPathForFilename(fileName ? fileName : "");
    CCLog("VideoView: no video decoder in this client; %s ends at once", path.c_str());
    VideoPlayback* playback = new VideoPlayback(handler);
    playback->start();  // the scheduler holds it now
    playback->release();
}
