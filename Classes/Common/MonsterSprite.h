// A moving sprite whose ten animations come from a figure's sprite sheets, found locally or
// downloaded as the figure's archive (a placeholder animation runs meanwhile).
#ifndef __COMMON_MONSTER_SPRITE_H__
#define __COMMON_MONSTER_SPRITE_H__

#include <string>
#include <vector>

#include "MovingSprite.h"

namespace Quill {

class MonsterSprite : public MovingSprite {
public:
    MonsterSprite();
    virtual ~MonsterSprite();
    static MonsterSprite* create(const char* name, int facing = enumStopStateDownAndRight);

    virtual const std::vector<std::string>& getLoadedSheets() { return m_loadedSheets; }
    virtual void setLoadedSheets(const std::vector<std::string>& sheets) {
        m_loadedSheets = sheets;
    }
    virtual cocos2d::CCAction* getPlaceholderAction() { return m_placeholderAction; }
    virtual void setPlaceholderAction(cocos2d::CCAction* action) {
        assign(m_placeholderAction, action);
    }

    // The folder of a figure's files by the first two letters of its name, case ignored:
    // "bz/", "ms/", "tx/" (for "mj"), "wz/", or "" for any other.
    static std::string kindFolder(const std::string& name);
    // The looping animation of a sheet: its frame names sorted, every one found in the frame
    // cache, at that delay. Null when the sheet names no frame that the cache holds.
    static cocos2d::CCAction* sheetAnimation(const std::string& plist, float delay);

    // Fills the animation slots from the sheets of an archive ("ms/ms1001.zip"), stops the
    // placeholder and shows the facing.
    void loadSheets(const std::string& archivePath);

    // The twenty files of a figure: ten sheets, each followed by its texture.
    static const char* const kSheetSuffixes[20];
    // The placeholder figure's sheet.
    static const char* const kPlaceholderSheet;

protected:
    bool initMonster(int facing);
    void showPlaceholder();
    void requestArchive(const std::string& archivePath);
    void loadSheet(const std::string& plist);

    std::vector<std::string> m_loadedSheets;
    // Retained: a walk stops every action, and the placeholder must still be known then.
    cocos2d::CCAction* m_placeholderAction;
};

}  // namespace Quill

#endif
