/*
 * Turns UTF-8 text into one sprite per visible glyph of a bitmap font, all children of a batch
 * node that share the font's page texture. initWithString and setFntFile load the font description
 * and then its page; the setters for text, width and alignment store a value and call
 * createFontChars, which throws the sprites away and lays out the whole text again. That layout
 * works in texture pixels and converts to points for the sprites and the content size. Colour and
 * opacity changes skip the layout and go straight to the existing sprites.
 */
#include "CCLabelBMFont.h"

#include <algorithm>

#include "CCScreenMetrics.h"
#include "CCSprite.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"

NS_CC_BEGIN

namespace {

// UTF-8 to code points; a malformed sequence is dropped byte by byte.
std::vector<unsigned int> codePoints(const std::string& s) {
    std::vector<unsigned int> out;
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = (unsigned char)s[i];
        // The lead byte tells how many continuation bytes follow: 0 for ASCII, 1 to 3 for longer
        // forms, -1 for a byte that cannot start a sequence.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // The last byte needed is at i + extra, so a sequence cut off by the end of the string is
        // rejected before the loop below reads past it.
        if (extra < 0 || (extra > 0 && i + extra >= n)) {
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte. For C3 A9, extra is 1 and the mask
        // 0x1F, so cp starts as 3 and becomes (3 << 6) | 0x29 = 0xE9.
        unsigned int cp = extra == 0 ? c : (c & (0x3F >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = (unsigned char)s[i + k];
            if ((cc >> 6) != 2) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            // Skips just the lead byte, so a valid character that begins inside the broken
            // sequence is still decoded.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

// The index counts decoded code points, not bytes, and includes newlines and characters the font
// lacks, so tags can have gaps: for a, newline, b the letters get 0 and 2.
struct Glyph {
    unsigned int cp;
    int index;  // in the string: the sprite's tag
};

}  // namespace

CCLabelBMFont::CCLabelBMFont()
    : m_pConfiguration(nullptr),
      m_fWidth(-1),
      m_pAlignment(kCCTextAlignmentLeft),
      m_bLineBreakWithoutSpaces(false),
      m_tImageOffset(CCPointZero),
      m_tColor(ccc3(255, 255, 255)),
      m_tDisplayedColor(ccc3(255, 255, 255)),
      m_cOpacity(255),
      m_cDisplayedOpacity(255),
      m_bIsOpacityModifyRGB(false) {}

CCLabelBMFont::~CCLabelBMFont() {
    CC_SAFE_RELEASE(m_pConfiguration);
}

CCLabelBMFont* CCLabelBMFont::create(const char* str, const char* fntFile, float width,
                                     CCTextAlignment alignment, CCPoint imageOffset) {
    CCLabelBMFont* p = new CCLabelBMFont();
    if (p->initWithString(str, fntFile, width, alignment, imageOffset)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

CCLabelBMFont* CCLabelBMFont::create(const char* str, const char* fntFile, float width,
                                     CCTextAlignment alignment) {
    return create(str, fntFile, width, alignment, CCPointZero);
}

CCLabelBMFont* CCLabelBMFont::create(const char* str, const char* fntFile, float width) {
    return create(str, fntFile, width, kCCTextAlignmentLeft, CCPointZero);
}

CCLabelBMFont* CCLabelBMFont::create(const char* str, const char* fntFile) {
    return create(str, fntFile, kCCLabelAutomaticWidth, kCCTextAlignmentLeft, CCPointZero);
}

// Makes a label without a font: it stores text but has no glyphs and zero size until setFntFile
// supplies a font and lays out the stored text.
CCLabelBMFont* CCLabelBMFont::create() {
    CCLabelBMFont* p = new CCLabelBMFont();
    if (p->initWithString(nullptr, nullptr)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

void CCLabelBMFont::purgeCachedData() {
    CCBMFontConfiguration::purgeCachedData();
}

bool CCLabelBMFont::initWithString(const char* str, const char* fntFile, float width,
                                   CCTextAlignment alignment, CCPoint imageOffset) {
    CCTexture2D* texture = nullptr;
    if (fntFile && *fntFile) {
        CCBMFontConfiguration* config = CCBMFontConfiguration::create(fntFile);
        if (!config)
            return false;
        texture = CCTextureCache::sharedTextureCache()->addImage(config->getAtlasName().c_str());
        if (!texture) {
            CCLog("CCLabelBMFont: cannot load the page %s", config->getAtlasName().c_str());
            return false;
        }
        // The label holds its own reference while it uses the font; if the batch node cannot be
        // set up below, the destructor gives it back.
        config->retain();
        m_pConfiguration = config;
        m_sFntFile = fntFile;
    } else {
        texture = new CCTexture2D();
        texture->autorelease();
    }
    if (!CCSpriteBatchNode::initWithTexture(texture, 16))
        return false;
    m_fWidth = width;
    m_pAlignment = alignment;
    m_tImageOffset = imageOffset;
    setAnchorPoint(ccp(0.5f, 0.5f));
    // Comes last because it builds the sprites, which needs the texture, width, alignment and
    // image offset in place.
    setString(str ? str : "");
    return true;
}

void CCLabelBMFont::setString(const char* newString) {
    m_sString = newString ? newString : "";
    createFontChars();
}

const char* CCLabelBMFont::getString(void) {
    return m_sString.c_str();
}

void CCLabelBMFont::setAlignment(CCTextAlignment alignment) {
    m_pAlignment = alignment;
    createFontChars();
}

void CCLabelBMFont::setWidth(float width) {
    m_fWidth = width;
    createFontChars();
}

void CCLabelBMFont::setLineBreakWithoutSpace(bool breakWithoutSpace) {
    m_bLineBreakWithoutSpaces = breakWithoutSpace;
    createFontChars();
}

bool CCLabelBMFont::setFntFile(const char* fntFile) {
    // Null fails, while the font already in use succeeds without rebuilding the sprites.
    if (!fntFile || m_sFntFile == fntFile)
        return fntFile != nullptr;
    CCBMFontConfiguration* config = CCBMFontConfiguration::create(fntFile);
    if (!config)
        return false;
    // The page is loaded before a member changes, so a failure here leaves the old font and
    // sprites intact.
    CCTexture2D* texture =
        CCTextureCache::sharedTextureCache()->addImage(config->getAtlasName().c_str());
    if (!texture)
        return false;
    // Retaining before releasing keeps the object alive if the old and new configuration are the
    // same one.
    config->retain();
    CC_SAFE_RELEASE(m_pConfiguration);
    m_pConfiguration = config;
    m_sFntFile = fntFile;
    // The new page must be set before the rebuild, since createFontChars cuts its sprites from
    // getTexture().
    setTexture(texture);
    createFontChars();
    return true;
}

const char* CCLabelBMFont::getFntFile() {
    return m_sFntFile.c_str();
}

void CCLabelBMFont::createFontChars() {
    // Each rebuild discards whatever a caller did to single letters, so moves and tints must be
    // applied again, and letters looked up again by tag.
    removeAllChildrenWithCleanup(true);
    if (!m_pConfiguration) {
        setContentSize(CCSizeZero);
        return;
    }
    const float scale = CCScreenMetrics::contentScaleFactor();
    const CCBMFontConfiguration& font = *m_pConfiguration;
    // Distance in pixels from one glyph's origin to the next. A next of 0 means there is no
    // neighbour and leaves kerning out.
    auto advance = [&font](unsigned int cp, unsigned int next) {
        const ccBMFontDef* d = font.charDef(cp);
        return d ? d->xAdvance + (next ? font.kerning(cp, next) : 0) : 0;
    };

    // Lines of glyphs, wrapped at the width (in pixels).
    std::vector<unsigned int> cps = codePoints(m_sString);
    // A width of zero or less, such as kCCLabelAutomaticWidth, turns wrapping off.
    const float maxWidth = m_fWidth > 0 ? m_fWidth * scale : -1;
    // Starting with one line gives empty text the height of one line when a font is set.
    std::vector<std::vector<Glyph>> lines(1);
    float x = 0;
    int lastSpace = -1;  // in the current line
    for (size_t i = 0; i < cps.size(); ++i) {
        unsigned int cp = cps[i];
        if (cp == '\n') {
            lines.emplace_back();
            x = 0;
            lastSpace = -1;
            continue;
        }
        if (!font.charDef(cp))
            continue;
        std::vector<Glyph>& line = lines.back();
        float w = (float)advance(cp, 0);
        // A glyph that would cross the width starts a new line, except a space, which may hang
        // over the edge, and the first glyph of a line, which stays even if it alone is too wide.
        if (maxWidth > 0 && !line.empty() && x + w > maxWidth && cp != ' ') {
            std::vector<Glyph> carried;
            // With width 50 and glyphs of 10, "aaa bbb" overflows at the second b: the line is cut
            // back to "aaa", the first b is carried over and x restarts at 10. With no space to
            // break at, carried stays empty and the word splits before the current glyph.
            if (!m_bLineBreakWithoutSpaces && lastSpace >= 0) {
                // The word moves to the next line; the space it followed goes.
                carried.assign(line.begin() + lastSpace + 1, line.end());
                line.resize(lastSpace);
            }
            lines.push_back(carried);
            x = 0;
            for (const Glyph& g : lines.back())
                x += advance(g.cp, 0);
            lastSpace = -1;
        }
        // The push_back above may have moved the lines in memory and left the earlier reference
        // dangling, so the last line is fetched again.
        std::vector<Glyph>& current = lines.back();
        if (cp == ' ')
            lastSpace = (int)current.size();
        current.push_back(Glyph{cp, (int)i});
        x += w;
    }

    // Widths (the last glyph counts its cell or its advance, whichever reaches further).
    std::vector<float> widths;
    float widest = 0;
    // Unlike the wrapping above, this measurement includes kerning, so it matches the placement
    // loop below.
    for (const std::vector<Glyph>& line : lines) {
        float lx = 0, reach = 0;
        for (size_t k = 0; k < line.size(); ++k) {
            const ccBMFontDef* d = font.charDef(line[k].cp);
            reach = std::max(reach, lx + d->xOffset + d->width);
            lx += advance(line[k].cp, k + 1 < line.size() ? line[k + 1].cp : 0);
        }
        float w = std::max(lx, reach);
        widths.push_back(w);
        widest = std::max(widest, w);
    }
    // With a width set, lines align within that width even when all are narrower: in a box of 100,
    // a line of 60 starts at 20 when centred and at 40 when aligned right. A line wider than the
    // width enlarges the box.
    const float box = maxWidth > 0 ? std::max(maxWidth, widest) : widest;
    const float lineHeight = (float)font.getCommonHeight();
    const float totalHeight = lineHeight * lines.size();

    for (size_t l = 0; l < lines.size(); ++l) {
        const std::vector<Glyph>& line = lines[l];
        float lx = 0;
        if (m_pAlignment == kCCTextAlignmentCenter)
            lx = (box - widths[l]) / 2;
        else if (m_pAlignment == kCCTextAlignmentRight)
            lx = box - widths[l];
        for (size_t k = 0; k < line.size(); ++k) {
            const ccBMFontDef* d = font.charDef(line[k].cp);
            // A glyph without an image, as a space often is, gets no sprite but still advances lx,
            // so its tag finds no child.
            if (d->width > 0 && d->height > 0) {
                CCRect rect =
                    CCRectMake((d->x + m_tImageOffset.x) / scale, (d->y + m_tImageOffset.y) / scale,
                               d->width / scale, d->height / scale);
                CCSprite* glyph = CCSprite::createWithTexture(getTexture(), rect);
                if (glyph) {
                    // The sprite is placed by its centre, and y runs upwards while yOffset runs
                    // down from the top of the line. With total height 40, line height 20, yOffset
                    // 4 and glyph height 10, a glyph on the second line is centred at 40 - 20 - 4
                    // - 5 = 11 pixels.
                    glyph->setPosition(
                        ccp((lx + d->xOffset + d->width / 2) / scale,
                            (totalHeight - l * lineHeight - d->yOffset - d->height / 2) / scale));
                    // New sprites know nothing of the label's colour and opacity, so each rebuild
                    // has to apply them again.
                    applyColor(glyph);
                    addChild(glyph, 0, line[k].index);
                }
            }
            lx += advance(line[k].cp, k + 1 < line.size() ? line[k + 1].cp : 0);
        }
    }
    setContentSize(CCSizeMake(box / scale, totalHeight / scale));
}

void CCLabelBMFont::applyColor(CCSprite* sprite) {
    sprite->setColor(m_tDisplayedColor);
    sprite->setOpacity(m_cDisplayedOpacity);
}

void CCLabelBMFont::setColor(const ccColor3B& color) {
    m_tColor = m_tDisplayedColor = color;
    CCNode* parent = getParent();
    // Without a parent, or with one that does not cascade its colour, the label uses white, which
    // leaves its own colour unchanged.
    CCRGBAProtocol* rgba = dynamic_cast<CCRGBAProtocol*>(parent);
    if (rgba && rgba->isCascadeColorEnabled())
        updateDisplayedColor(rgba->getDisplayedColor());
    else
        updateDisplayedColor(ccc3(255, 255, 255));
}

const ccColor3B& CCLabelBMFont::getColor(void) {
    return m_tColor;
}

const ccColor3B& CCLabelBMFont::getDisplayedColor(void) {
    return m_tDisplayedColor;
}

void CCLabelBMFont::updateDisplayedColor(const ccColor3B& parentColor) {
    // Multiplies the channels as fractions of 255, rounding down: 200 under a parent's 128 gives
    // 100. Starting from m_tColor rather than the displayed colour keeps repeated calls from
    // darkening the label further.
    m_tDisplayedColor.r = (GLubyte)(m_tColor.r * parentColor.r / 255);
    m_tDisplayedColor.g = (GLubyte)(m_tColor.g * parentColor.g / 255);
    m_tDisplayedColor.b = (GLubyte)(m_tColor.b * parentColor.b / 255);
    CCObject* child = nullptr;
    CCARRAY_FOREACH(getChildren(), child) {
        if (CCSprite* s = dynamic_cast<CCSprite*>(child))
            s->setColor(m_tDisplayedColor);
    }
}

GLubyte CCLabelBMFont::getOpacity(void) {
    return m_cOpacity;
}

GLubyte CCLabelBMFont::getDisplayedOpacity(void) {
    return m_cDisplayedOpacity;
}

void CCLabelBMFont::setOpacity(GLubyte opacity) {
    m_cOpacity = m_cDisplayedOpacity = opacity;
    CCRGBAProtocol* rgba = dynamic_cast<CCRGBAProtocol*>(getParent());
    if (rgba && rgba->isCascadeOpacityEnabled())
        updateDisplayedOpacity(rgba->getDisplayedOpacity());
    else
        updateDisplayedOpacity(255);
}

void CCLabelBMFont::updateDisplayedOpacity(GLubyte parentOpacity) {
    // m_cOpacity itself stays untouched, so the label regains its own opacity when the parent
    // returns to 255; 128 under a parent's 128 shows as 64.
    m_cDisplayedOpacity = (GLubyte)(m_cOpacity * parentOpacity / 255);
    CCObject* child = nullptr;
    CCARRAY_FOREACH(getChildren(), child) {
        if (CCSprite* s = dynamic_cast<CCSprite*>(child))
            s->setOpacity(m_cDisplayedOpacity);
    }
}

void CCLabelBMFont::setOpacityModifyRGB(bool bValue) {
    m_bIsOpacityModifyRGB = bValue;
    CCObject* child = nullptr;
    CCARRAY_FOREACH(getChildren(), child) {
        if (CCSprite* s = dynamic_cast<CCSprite*>(child))
            s->setOpacityModifyRGB(bValue);
    }
}

bool CCLabelBMFont::isOpacityModifyRGB(void) {
    return m_bIsOpacityModifyRGB;
}

NS_CC_END
