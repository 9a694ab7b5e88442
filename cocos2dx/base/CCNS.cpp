/*
 * Turns brace-delimited text into rectangles, points and sizes. Each converter refuses null, has
 * parsePair read one "{a,b}" pair at a time, and falls back to the zero value once a pair is
 * missing or malformed. The rectangle reader chains two such reads through the position parsePair
 * returns.
 */
#include "CCNS.h"

#include <cstdlib>
#include <string>

NS_CC_BEGIN

// Reads "{a,b}" at the start of s (after blanks); returns the position after "}" or npos.
static size_t parsePair(const std::string& s, size_t pos, float& a, float& b) {
    while (pos < s.size() && s[pos] == ' ')
        ++pos;
    if (pos >= s.size() || s[pos] != '{')
        return std::string::npos;
    size_t comma = s.find(',', pos + 1);
    size_t close = s.find('}', pos + 1);
    if (comma == std::string::npos || close == std::string::npos || comma > close)
        return std::string::npos;
    // A second "{" before the closing brace means nested text, so "{{1,2},{3,4}}" is refused as a
    // single pair. npos is the largest value, so text with no further brace passes.
    if (s.find('{', pos + 1) < close)
        return std::string::npos;
    // atof yields 0 for text that is not a number, so "{a,5}" reads as 0 and 5.
    a = (float)atof(s.substr(pos + 1, comma - pos - 1).c_str());
    b = (float)atof(s.substr(comma + 1, close - comma - 1).c_str());
    return close + 1;
}

CCRect CCRectFromString(const char* pszContent) {
    if (!pszContent)
        return CCRectZero;
    std::string s(pszContent);
    size_t pos = s.find('{');
    if (pos == std::string::npos)
        return CCRectZero;
    float x, y, w, h;
    // In "{{10,20},{30,40}}" the first pair starts at 1 and ends at 7, so next is 8, the comma;
    // the second pair is then read from 9.
    size_t next = parsePair(s, pos + 1, x, y);
    if (next == std::string::npos)
        return CCRectZero;
    next = s.find(',', next);
    if (next == std::string::npos)
        return CCRectZero;
    if (parsePair(s, next + 1, w, h) == std::string::npos)
        return CCRectZero;
    return CCRectMake(x, y, w, h);
}

CCPoint CCPointFromString(const char* pszContent) {
    if (!pszContent)
        return CCPointZero;
    float x, y;
    if (parsePair(pszContent, 0, x, y) == std::string::npos)
        return CCPointZero;
    return CCPointMake(x, y);
}

CCSize CCSizeFromString(const char* pszContent) {
    if (!pszContent)
        return CCSizeZero;
    float w, h;
    if (parsePair(pszContent, 0, w, h) == std::string::npos)
        return CCSizeZero;
    return CCSizeMake(w, h);
}

NS_CC_END
