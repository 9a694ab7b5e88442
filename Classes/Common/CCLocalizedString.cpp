/*
 * Turns keys into display texts with a map that is filled lazily from one file. The first lookup
 * reads the file, parses it into key and value pairs and inserts them; later lookups only search
 * the map. An empty map is the sole sign that loading is still due, which is how
 * resetLocalizedTable forces a new read. The overloads with arguments fetch the text the same way
 * and then fill in its placeholders.
 */
#include "CCLocalizedString.h"

#include <cstdlib>
#include <map>

#include "CCArray.h"
#include "CCFileUtils.h"
#include "CCString.h"

using namespace cocos2d;

namespace {

const char* const kLocalizedFile = "Text/Localized_zh.zh";

// A static inside the function is built on first use, so a lookup made while other globals are
// being initialised still finds a constructed map.
std::map<std::string, std::string>& table() {
    static std::map<std::string, std::string> entries;
    return entries;
}

std::string trimBlanks(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return std::string();
    size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

std::string stripLeading(const std::string& text, char c) {
    size_t begin = text.find_first_not_of(c);
    return begin == std::string::npos ? std::string() : text.substr(begin);
}

std::string stripTrailing(const std::string& text, char c) {
    size_t end = text.find_last_not_of(c);
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// An unreadable file gives an empty string, which parses to no entries. The table then stays
// empty, lookups answer with their key, and each one tries the file again.
std::string readWhole(const char* name) {
    unsigned long size = 0;
    unsigned char* data = CCFileUtils::sharedFileUtils()->getFileData(name, "rb", &size);
    if (!data)
        return std::string();
    std::string text(reinterpret_cast<char*>(data), size);
    free(data);
    return text;
}

}  // namespace

namespace Quill {

std::vector<std::pair<std::string, std::string>> parseLocalizedText(const std::string& contents) {
    std::vector<std::pair<std::string, std::string>> entries;
    size_t start = 0;
    while (start < contents.size()) {
        size_t end = contents.find('\n', start);
        if (end == std::string::npos)
            end = contents.size();
        std::string line = contents.substr(start, end - start);
        start = end + 1;
        if (line.find("/*") != std::string::npos || line.find("//") != std::string::npos ||
            line.find("*/") != std::string::npos)
            continue;
        size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        // The check for 0 matters because equals is unsigned: 0 - 1 would wrap to the largest
        // value and take the whole line as the key.
        std::string key = line.substr(0, equals == 0 ? 0 : equals - 1);
        std::string value = line.substr(equals + 1);
        key = trimBlanks(key);
        key = stripTrailing(stripLeading(key, '"'), '"');
        value = trimBlanks(value);
        // The order follows the line's ending from the outside in: "Hi"; loses its leading quote,
        // then the semicolon, and only then is the closing quote last and removable.
        value = stripTrailing(stripTrailing(stripLeading(value, '"'), ';'), '"');
        entries.emplace_back(key, replaceAll(value, "\\n", "\n"));
    }
    return entries;
}

std::string replaceAll(std::string text, const std::string& pattern, const std::string& with) {
    // An empty pattern matches at every position, so the loop below would not end if the
    // replacement were empty too.
    if (pattern.empty())
        return text;
    size_t at = 0;
    while ((at = text.find(pattern, at)) != std::string::npos) {
        text.replace(at, pattern.size(), with);
        // Skipping the inserted text keeps the loop finite when the replacement contains the
        // pattern, as when "a" becomes "aa".
        at += with.size();
    }
    return text;
}

void resetLocalizedTable() {
    table().clear();
}

}  // namespace Quill

std::string CCLocalizedString(const char* key) {
    std::string wanted = key ? key : "";
    std::map<std::string, std::string>& entries = table();
    if (!entries.empty()) {
        auto found = entries.find(wanted);
        return found == entries.end() ? wanted : found->second;
    }
    std::string answer;
    for (const auto& entry : Quill::parseLocalizedText(readWhole(kLocalizedFile))) {
        entries.insert(entry);
        if (entry.first == wanted)
            answer = entry.second;
    }
    return answer.empty() ? wanted : answer;
}

std::string CCLocalizedString(const char* key, const char* text) {
    return Quill::replaceAll(CCLocalizedString(key), "{0}", text ? text : "");
}

std::string CCLocalizedString(const char* key, CCArray* texts) {
    std::string result = CCLocalizedString(key);
    unsigned int count = texts ? texts->count() : 0;
    for (unsigned int i = 0; i < count; ++i) {
        // An element that is not a CCString fills its placeholder with nothing; placeholders
        // numbered at or above count stay in the text.
        CCString* text = dynamic_cast<CCString*>(texts->objectAtIndex(i));
        result = Quill::replaceAll(result, "{" + std::to_string(i) + "}",
                                   text ? text->getCString() : "");
    }
    return result;
}
