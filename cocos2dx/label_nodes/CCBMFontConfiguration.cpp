/*
 * Turns the text form of a bitmap font into lookup tables that are shared through a cache. create
 * resolves the name to a full path, which is the cache key, loads the bytes and hands them to
 * parse. parse splits a line into a tag and its fields, checks the numbers against fixed ranges
 * and fills the character and kerning maps that charDef and kerning read later. The common line
 * has to come before the char lines, because their cells are checked against the page size it
 * gives. A configuration that fails to parse is not cached.
 */
#include "CCBMFontConfiguration.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "CCCommon.h"
#include "CCFileUtils.h"
#include "CCPathGuard.h"

NS_CC_BEGIN

namespace {

// Fonts read so far, until purgeCachedData (the director's purge). Never destroyed itself, so
// fonts still cached at exit stay reachable rather than leaked.
std::map<std::string, CCBMFontConfiguration*>& cache() {
    static auto* configurations = new std::map<std::string, CCBMFontConfiguration*>();
    return *configurations;
}

// key=value pairs of one line; quoted values may hold spaces.
std::map<std::string, std::string> fieldsOf(const std::string& line, std::string* tag) {
    std::map<std::string, std::string> fields;
    size_t i = 0, n = line.size();
    // The first word is the tag and the rest are fields: "char id=65 x=2" gives the tag "char", id
    // "65" and x "2".
    while (i < n && line[i] != ' ' && line[i] != '\t')
        ++i;
    *tag = line.substr(0, i);
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        size_t keyStart = i;
        while (i < n && line[i] != '=' && line[i] != ' ')
            ++i;
        std::string key = line.substr(keyStart, i - keyStart);
        // A word without '=' is dropped. The next round skips the blank that ended it, so the loop
        // still moves on.
        if (i >= n || line[i] != '=') {
            continue;
        }
        ++i;
        std::string value;
        if (i < n && line[i] == '"') {
            // Without a closing quote the value runs to the end of the line. i then becomes n + 1,
            // which the i < n tests tolerate.
            size_t end = line.find('"', i + 1);
            if (end == std::string::npos)
                end = n;
            value = line.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            size_t start = i;
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                ++i;
            value = line.substr(start, i - start);
        }
        // When a key is repeated on a line, the last value wins.
        if (!key.empty())
            fields[key] = value;
    }
    return fields;
}

// A whole decimal number within [lo, hi].
bool numberOf(const std::map<std::string, std::string>& f, const char* key, long lo, long hi,
              long* out) {
    auto it = f.find(key);
    if (it == f.end() || it->second.empty())
        return false;
    // strtol reports overflow through errno but does not reset it, so it is cleared first. The
    // test of *end refuses trailing text such as "12px". On failure *out is left alone, so a
    // caller's default survives.
    errno = 0;
    char* end = nullptr;
    long v = strtol(it->second.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

}  // namespace

// The pointer returned is borrowed from the cache. A caller that keeps it past purgeCachedData has
// to retain it.
CCBMFontConfiguration* CCBMFontConfiguration::create(const char* fntFile) {
    if (!fntFile || !*fntFile)
        return nullptr;
    std::string full = CCFileUtils::sharedFileUtils()->fullPathForFilename(fntFile);
    auto found = cache().find(full);
    if (found != cache().end())
        return found->second;
    unsigned long size = 0;
    unsigned char* data = CCFileUtils::sharedFileUtils()->getFileData(full.c_str(), "rb", &size);
    if (!data) {
        CCLog("CCBMFontConfiguration: cannot read %s", fntFile);
        return nullptr;
    }
    // The size is passed explicitly, so a zero byte in the file does not cut the text short. parse
    // works on this copy, which lets the buffer go at once.
    std::string text(reinterpret_cast<char*>(data), size);
    free(data);
    size_t slash = full.rfind('/');
    std::string folder = slash == std::string::npos ? std::string(".") : full.substr(0, slash);
    CCBMFontConfiguration* config = new CCBMFontConfiguration();
    if (!config->parse(text, folder)) {
        CCLog("CCBMFontConfiguration: %s is not a usable bitmap font", fntFile);
        // Drops the one reference that new gave, which deletes the object.
        config->release();
        return nullptr;
    }
    cache()[full] = config;  // the cache keeps the reference
    return config;
}

void CCBMFontConfiguration::purgeCachedData() {
    // The map holds plain pointers, so the references are given back before it is cleared. A
    // configuration retained elsewhere lives on.
    for (auto& entry : cache())
        entry.second->release();
    cache().clear();
}

bool CCBMFontConfiguration::parse(const std::string& text, const std::string& folder) {
    // Clearing first lets the same object be parsed again. A fault further down leaves what was
    // read up to there, so after false the contents are not to be used.
    m_chars.clear();
    m_kerning.clear();
    m_sAtlasName.clear();
    m_nCommonHeight = 0;
    bool sawCommon = false;
    std::istringstream lines(text);
    std::string line;
    std::string tag;
    while (std::getline(lines, line)) {
        std::map<std::string, std::string> f = fieldsOf(line, &tag);
        long v = 0;
        if (tag == "common") {
            long w = 0, h = 0;
            if (!numberOf(f, "lineHeight", 1, 100000, &v) ||
                !numberOf(f, "scaleW", 1, 1 << 16, &w) || !numberOf(f, "scaleH", 1, 1 << 16, &h)) {
                CCLog("BMFont: bad common line: %s", line.c_str());
                return false;
            }
            long pages = 1;
            // A missing pages field counts as one page.
            if (f.count("pages") && (!numberOf(f, "pages", 0, 1000, &pages) || pages != 1)) {
                CCLog("BMFont: only fonts of one page are supported");
                return false;
            }
            m_nCommonHeight = (int)v;
            m_fPageWidth = (float)w;
            m_fPageHeight = (float)h;
            sawCommon = true;
        } else if (tag == "page") {
            long id = 0;
            auto file = f.find("file");
            // The range 0 to 0 makes 0 the one id accepted.
            if (!numberOf(f, "id", 0, 0, &id) || file == f.end()) {
                CCLog("BMFont: bad page line (one page, id 0): %s", line.c_str());
                return false;
            }
            // The page is named by the file: it must stay inside the font's folder.
            std::string path;
            if (!CCPathGuard::join(folder, file->second, &path)) {
                CCLog("BMFont: the page %s leaves the font's folder", file->second.c_str());
                return false;
            }
            m_sAtlasName = path;
        } else if (tag == "char") {
            long id = 0, x = 0, y = 0, w = 0, h = 0, xo = 0, yo = 0, xa = 0;
            // A missing field fails just as one out of range does, and so does a char line that
            // comes before the common line.
            if (!sawCommon || !numberOf(f, "id", 0, 0x10FFFF, &id) ||
                !numberOf(f, "x", 0, 1 << 16, &x) || !numberOf(f, "y", 0, 1 << 16, &y) ||
                !numberOf(f, "width", 0, 1 << 16, &w) || !numberOf(f, "height", 0, 1 << 16, &h) ||
                !numberOf(f, "xoffset", -32768, 32767, &xo) ||
                !numberOf(f, "yoffset", -32768, 32767, &yo) ||
                !numberOf(f, "xadvance", -32768, 32767, &xa)) {
                CCLog("BMFont: bad char line: %s", line.c_str());
                return false;
            }
            // Both terms are at most 65536, so the sum cannot overflow and is exact as a float. On
            // a page 256 wide, x=250 with width 6 ends at 256 and fits; width 7 is refused.
            if (x + w > m_fPageWidth || y + h > m_fPageHeight) {
                CCLog("BMFont: char %ld lies outside its page", id);
                return false;
            }
            ccBMFontDef def;
            def.charID = (unsigned int)id;
            def.x = (float)x;
            def.y = (float)y;
            def.width = (float)w;
            def.height = (float)h;
            def.xOffset = (short)xo;
            def.yOffset = (short)yo;
            def.xAdvance = (short)xa;
            m_chars[def.charID] = def;
        } else if (tag == "kerning") {
            long a = 0, b = 0, amount = 0;
            if (!numberOf(f, "first", 0, 0x10FFFF, &a) || !numberOf(f, "second", 0, 0x10FFFF, &b) ||
                !numberOf(f, "amount", -32768, 32767, &amount)) {
                CCLog("BMFont: bad kerning line: %s", line.c_str());
                return false;
            }
            // The pair is packed into one key, first character in the high 32 bits, so 65 then 86
            // differs from 86 then 65. Both ids fit, being at most 0x10FFFF.
            m_kerning[((unsigned long long)a << 32) | (unsigned long long)b] = (int)amount;
        }
    }
    if (!sawCommon || m_sAtlasName.empty()) {
        CCLog("BMFont: no common or page line");
        return false;
    }
    return true;
}

const ccBMFontDef* CCBMFontConfiguration::charDef(unsigned int charID) const {
    // The pointer leads into the map, so it holds until the object is parsed again or destroyed.
    auto it = m_chars.find(charID);
    return it == m_chars.end() ? nullptr : &it->second;
}

int CCBMFontConfiguration::kerning(unsigned int first, unsigned int second) const {
    // The key must be packed just as parse does it. A pair without an entry needs no adjustment,
    // hence 0.
    auto it = m_kerning.find(((unsigned long long)first << 32) | (unsigned long long)second);
    return it == m_kerning.end() ? 0 : it->second;
}

NS_CC_END
