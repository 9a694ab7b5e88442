// The game's fixed texts: one process-wide table read from "Text/Localized_zh.zh" (through the
// search paths, so an update can replace the file) on the first lookup that finds it empty.
//
// A line is `"key" = "value";`. Lines holding "/*", "//" or "*/" anywhere, or no "=", are
// skipped. The character just before the first "=" is always dropped from the key (normally the
// space or the closing quote), so `key= value` loses the key's last letter. Quotes around the
// key, leading quotes and trailing semicolons and quotes of the value are removed, "\n" becomes
// a line feed. In the table the first occurrence of a key wins; the lookup that fills the table
// answers with the last matching line of the file instead, as the game has always done.
#ifndef __CC_LOCALIZED_STRING_H__
#define __CC_LOCALIZED_STRING_H__

#include <string>
#include <utility>
#include <vector>

namespace cocos2d {
class CCArray;
}

// The text of `key`, or `key` itself when the table has none.
std::string CCLocalizedString(const char* key);
// The text with every "{0}" replaced by `text`.
std::string CCLocalizedString(const char* key, const char* text);
// The text with every "{i}" replaced by the i-th string of `texts` (engine strings), i = 0, 1, ….
std::string CCLocalizedString(const char* key, cocos2d::CCArray* texts);

namespace Quill {

// The file's entries in file order (duplicates kept), parsed by the rules above.
std::vector<std::pair<std::string, std::string>> parseLocalizedText(const std::string& contents);

// Every occurrence of `pattern` in `text` replaced by `with`, scanning on after each insertion.
std::string replaceAll(std::string text, const std::string& pattern, const std::string& with);

// Forgets the table, so the next lookup reads the file again (tests and hot reload).
void resetLocalizedTable();

}  // namespace Quill

#endif
