#include "CCUserDefault.h"

#include <algorithm>

#include <tinyxml2.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <strings.h>

#include "CCClock.h"
#include "CCCommon.h"
#include "CCFileUtils.h"

NS_CC_BEGIN

#define USERDEFAULT_ROOT_NAME "userDefaultRoot"
#define XML_FILE_NAME "UserDefault.xml"

CCUserDefault* CCUserDefault::m_spUserDefault = nullptr;
std::string CCUserDefault::m_sFilePath;
std::string CCUserDefault::m_sTestDirectory;

namespace {

std::string withSlash(std::string path) {
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

// Element names must be XML names; other keys are written as <entry key="...">.
bool isXmlName(const std::string& key) {
    if (key.empty())
        return false;
    unsigned char c0 = (unsigned char)key[0];
    if (!(isalpha(c0) || c0 == '_'))
        return false;
    if (key.size() >= 3 && strncasecmp(key.c_str(), "xml", 3) == 0)
        return false;
    for (unsigned char c : key) {
        if (!(isalnum(c) || c == '_' || c == '-' || c == '.'))
            return false;
    }
    return key != "entry";
}

// An XML reader drops text made of white space alone and turns "\r" into "\n"; writing those
// characters (and the other control characters) as character references keeps every stored
// value exactly as it was set.
bool isAllWhitespace(const std::string& value) {
    for (unsigned char c : value) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
    }
    return true;
}

std::string escapeXml(const std::string& value, bool referenceWhitespace) {
    std::string out;
    out.reserve(value.size());
    for (unsigned char c : value) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                if (c < 0x20 || (c == ' ' && referenceWhitespace)) {
                    out += "&#" + std::to_string((int)c) + ";";
                } else {
                    out += (char)c;
                }
        }
    }
    return out;
}

// Writes the whole file beside the target, flushes it to disk and renames it over the target,
// so a crash at any point leaves either the old file or the new one.
bool writeAtomically(const std::string& path, const std::string& text) {
    std::string tmp = path + ".tmp";
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            close(fd);
            unlink(tmp.c_str());
            return false;
        }
        done += (size_t)n;
    }
    if (fsync(fd) != 0) {
        close(fd);
        unlink(tmp.c_str());
        return false;
    }
    close(fd);
    if (rename(tmp.c_str(), path.c_str()) != 0) {
        unlink(tmp.c_str());
        return false;
    }
    std::string dir = path.substr(0, path.rfind('/') + 1);
    int dfd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    return true;
}

}  // namespace

CCUserDefault::CCUserDefault() : m_bDirty(false), m_bLoaded(false), m_bKeepDamagedFile(false) {}

CCUserDefault::~CCUserDefault() {}

CCUserDefault* CCUserDefault::sharedUserDefault() {
    if (!m_spUserDefault)
        m_spUserDefault = new CCUserDefault();
    m_spUserDefault->ensureLoaded();
    return m_spUserDefault;
}

// The shared instance is emptied in place rather than deleted: the scripts can call this, and
// a script variable still holding the instance would point at freed memory. Its next use reads
// the file again.
void CCUserDefault::purgeSharedUserDefault() {
    CCUserDefault* shared = m_spUserDefault;
    if (!shared)
        return;
    if (shared->m_bLoaded && shared->m_bDirty)
        shared->flush();
    shared->m_values.clear();
    shared->m_order.clear();
    shared->m_bDirty = false;
    shared->m_bLoaded = false;
    shared->m_bKeepDamagedFile = false;
}

void CCUserDefault::ensureLoaded() {
    if (m_bLoaded)
        return;
    m_bLoaded = true;
    initXMLFilePath();
    load();
}

void CCUserDefault::setPathForTesting(const std::string& directory) {
    m_sTestDirectory = directory;
    m_sFilePath.clear();
}

// Moves from to the free name to, never over an existing file. link() refuses an existing
// name; on a file system without hard links, a rename that refuses one does; where that is not
// supported either, a rename to a name seen free (the folder is this program's own).
static bool moveToFreeName(const std::string& from, const std::string& to) {
    if (link(from.c_str(), to.c_str()) == 0) {
        unlink(from.c_str());
        return true;
    }
    if (errno == EEXIST)
        return false;
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP)
        return false;
    struct stat st;
    if (lstat(to.c_str(), &st) == 0 || errno != ENOENT) {
        errno = EEXIST;
        return false;
    }
    return rename(from.c_str(), to.c_str()) == 0;
}

// Renames a damaged file to "<path>.corrupt-<seconds>" (with "-2", "-3" … when that name is
// taken, so an earlier copy is never replaced); returns the new name, empty on failure.
static std::string moveAside(const std::string& path) {
    std::string base = path + ".corrupt-" + std::to_string(CCClock::nowMilliseconds() / 1000);
    for (int n = 1; n < 1000; ++n) {
        std::string aside = n == 1 ? base : base + "-" + std::to_string(n);
        if (moveToFreeName(path, aside))
            return aside;
        if (errno != EEXIST)
            break;
    }
    return std::string();
}

void CCUserDefault::initXMLFilePath() {
    if (!m_sFilePath.empty())
        return;
    std::string dir;
    if (!m_sTestDirectory.empty()) {
        dir = withSlash(m_sTestDirectory);
        if (!CCFileUtils::createDirectories(dir))
            CCLog("UserDefault: cannot create %s", dir.c_str());
    } else {
        dir = CCFileUtils::sharedFileUtils()->getWritablePath();
    }
    m_sFilePath = dir + XML_FILE_NAME;
}

const std::string& CCUserDefault::getXMLFilePath() {
    initXMLFilePath();
    return m_sFilePath;
}

bool CCUserDefault::isXMLFileExist() {
    struct stat st;
    return stat(getXMLFilePath().c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void CCUserDefault::load() {
    m_values.clear();
    m_order.clear();
    const std::string& path = getXMLFilePath();
    FILE* fp = fopen(path.c_str(), "rb");
    if (!fp)
        return;  // no file yet: empty values
    std::string text;
    char buf[8192];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), fp)) > 0)
        text.append(buf, n);
    fclose(fp);

    tinyxml2::XMLDocument doc;
    const tinyxml2::XMLElement* root = nullptr;
    if (doc.Parse(text.data(), text.size()) == tinyxml2::XML_SUCCESS)
        root = doc.RootElement();
    if (!root || strcmp(root->Name(), USERDEFAULT_ROOT_NAME) != 0) {
        // Keep the damaged file for inspection rather than overwrite it at the next flush.
        std::string aside = moveAside(path);
        if (!aside.empty()) {
            CCLog("UserDefault: %s does not parse; moved aside to %s, starting empty", path.c_str(),
                  aside.c_str());
        } else {
            // Nothing may replace it then: the values of this run stay in memory.
            m_bKeepDamagedFile = true;
            CCLog("UserDefault: %s does not parse and cannot be moved aside; starting empty",
                  path.c_str());
        }
        return;
    }
    for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e;
         e = e->NextSiblingElement()) {
        std::string key = e->Name();
        if (key == "entry" && e->Attribute("key"))
            key = e->Attribute("key");
        const char* value = e->GetText();
        if (!m_values.count(key))
            m_order.push_back(key);
        m_values[key] = value ? value : "";
    }
}

bool CCUserDefault::hasKey(const char* pKey) const {
    return pKey && m_values.count(pKey) > 0;
}

void CCUserDefault::setValue(const char* pKey, const std::string& value) {
    ensureLoaded();
    if (!pKey || !*pKey)
        return;
    auto it = m_values.find(pKey);
    if (it == m_values.end()) {
        m_order.push_back(pKey);
        m_values.emplace(pKey, value);
    } else {
        if (it->second == value)
            return;
        it->second = value;
    }
    m_bDirty = true;
}

bool CCUserDefault::hasValueForKey(const char* pKey) {
    ensureLoaded();
    return hasKey(pKey);
}

void CCUserDefault::deleteValueForKey(const char* pKey) {
    ensureLoaded();
    if (!hasKey(pKey))
        return;
    m_values.erase(pKey);
    m_order.erase(std::remove(m_order.begin(), m_order.end(), std::string(pKey)), m_order.end());
    m_bDirty = true;
}

bool CCUserDefault::getBoolForKey(const char* pKey) {
    return getBoolForKey(pKey, false);
}

bool CCUserDefault::getBoolForKey(const char* pKey, bool defaultValue) {
    ensureLoaded();
    if (!hasKey(pKey))
        return defaultValue;
    return m_values[pKey] == "true";
}

int CCUserDefault::getIntegerForKey(const char* pKey) {
    return getIntegerForKey(pKey, 0);
}

int CCUserDefault::getIntegerForKey(const char* pKey, int defaultValue) {
    ensureLoaded();
    if (!hasKey(pKey))
        return defaultValue;
    return atoi(m_values[pKey].c_str());
}

float CCUserDefault::getFloatForKey(const char* pKey) {
    return getFloatForKey(pKey, 0.0f);
}

float CCUserDefault::getFloatForKey(const char* pKey, float defaultValue) {
    ensureLoaded();
    if (!hasKey(pKey))
        return defaultValue;
    return (float)atof(m_values[pKey].c_str());
}

double CCUserDefault::getDoubleForKey(const char* pKey) {
    return getDoubleForKey(pKey, 0.0);
}

double CCUserDefault::getDoubleForKey(const char* pKey, double defaultValue) {
    ensureLoaded();
    if (!hasKey(pKey))
        return defaultValue;
    return atof(m_values[pKey].c_str());
}

std::string CCUserDefault::getStringForKey(const char* pKey) {
    return getStringForKey(pKey, "");
}

std::string CCUserDefault::getStringForKey(const char* pKey, const std::string& defaultValue) {
    ensureLoaded();
    if (!hasKey(pKey))
        return defaultValue;
    return m_values[pKey];
}

void CCUserDefault::setBoolForKey(const char* pKey, bool value) {
    setValue(pKey, value ? "true" : "false");
}

void CCUserDefault::setIntegerForKey(const char* pKey, int value) {
    setValue(pKey, std::to_string(value));
}

void CCUserDefault::setFloatForKey(const char* pKey, float value) {
    char buf[64];
    snprintf(buf, sizeof(buf), "%.9g", (double)value);
    setValue(pKey, buf);
}

void CCUserDefault::setDoubleForKey(const char* pKey, double value) {
    char buf[64];
    snprintf(buf, sizeof(buf), "%.17g", value);
    setValue(pKey, buf);
}

void CCUserDefault::setStringForKey(const char* pKey, const std::string& value) {
    setValue(pKey, value);
}

bool CCUserDefault::flush() {
    ensureLoaded();
    if (m_bKeepDamagedFile) {
        CCLog("UserDefault: %s is damaged and kept as it is; values are not written",
              getXMLFilePath().c_str());
        return false;
    }
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<" USERDEFAULT_ROOT_NAME ">\n";
    for (const std::string& key : m_order) {
        const std::string& value = m_values[key];
        std::string name = isXmlName(key) ? key : "entry";
        text += "    <" + name;
        if (name == "entry")
            text += " key=\"" + escapeXml(key, false) + "\"";
        text += ">" + escapeXml(value, isAllWhitespace(value)) + "</" + name + ">\n";
    }
    text += "</" USERDEFAULT_ROOT_NAME ">\n";
    if (!writeAtomically(getXMLFilePath(), text)) {
        CCLog("UserDefault: cannot write %s: %s", getXMLFilePath().c_str(), strerror(errno));
        return false;
    }
    m_bDirty = false;
    return true;
}

NS_CC_END
