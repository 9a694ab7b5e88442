// The rich-text label of the chat: a sprite whose visible pieces the scripts build as its
// children. The label keeps its settings and calls the script functions installed on it when
// its text changes or a touch callback is attached or removed.
#ifndef __HTML_SPRITE_H__
#define __HTML_SPRITE_H__

#include <string>

#include "CCSprite.h"

class HTMLSprite : public cocos2d::CCSprite {
public:
    HTMLSprite();
    virtual ~HTMLSprite() {}

    static HTMLSprite* create();
    virtual bool init();

    // Calls the set-string handler with the label, the text and the settings; stores nothing.
    void setString(const char* text);
    std::string getString() const { return m_htmlStr; }
    // Stores the callback and calls the register handler with it and the label.
    void registerScriptEventHandler(int handler, int unused = 0);
    void unregisterScriptEventHandler();
    // Colours the white children tagged 100; the label's own colour stays.
    virtual void setColor(const cocos2d::ccColor3B& color);
    // The content size with the label's margin of 10 points across and 14 up; the sprite's own
    // content size does not include it.
    cocos2d::CCSize getContentSizeWithMargin() const;
    void setTouchEnabled(bool) {}
    void setTouchPriority(int) {}

    virtual int getSetStringHandler() const { return m_setStringHandler; }
    virtual void setSetStringHandler(int handler) { m_setStringHandler = handler; }
    virtual int getRegisterScriptEventHandler() const { return m_registerHandler; }
    virtual void setRegisterScriptEventHandler(int handler) { m_registerHandler = handler; }
    virtual int getUnregisterScriptEventHandler() const { return m_unregisterHandler; }
    virtual void setUnregisterScriptEventHandler(int handler) { m_unregisterHandler = handler; }
    virtual std::string getHtmlStr() const { return m_htmlStr; }
    virtual void setHtmlStr(const std::string& text) { m_htmlStr = text; }
    virtual std::string getFontName() const { return m_fontName; }
    virtual void setFontName(const std::string& name) { m_fontName = name; }
    virtual std::string getFontSize() const { return m_fontSize; }
    virtual void setFontSize(const std::string& size) { m_fontSize = size; }
    virtual cocos2d::CCSize getSize() const { return m_size; }
    virtual void setSize(const cocos2d::CCSize& size) { m_size = size; }
    virtual int getTextAlignment() const { return m_textAlignment; }
    virtual void setTextAlignment(int alignment) { m_textAlignment = alignment; }
    virtual int getCallback() const { return m_callback; }
    virtual void setCallback(int handler) { m_callback = handler; }

    static const int kColouredChildTag = 100;

private:
    int m_setStringHandler;
    int m_registerHandler;
    int m_unregisterHandler;
    std::string m_htmlStr;
    std::string m_fontName;
    std::string m_fontSize;
    cocos2d::CCSize m_size;
    int m_textAlignment;
    int m_callback;
};

#endif
