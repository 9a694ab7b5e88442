/*
 * Gives the readers of a response a bounded view of its processed body. The view is a pointer, a
 * data size and a count of the bytes really there. useBodyAsData aims it at m_body without
 * copying, useInflatedData and the char-pointer setResponseData aim it at m_ownedData, and
 * clearData aims it at nothing. The text readers take their length from readableDataSize, so a
 * data size larger than the stored bytes does not carry them past the end.
 */
#include "HttpResponse.h"

#include <cctype>
#include <cstring>
#include <map>

namespace cocos2d {
namespace extension {

CCHttpResponse::CCHttpResponse(CCHttpRequest* request)
    : m_request(request),
      m_succeed(false),
      m_code(0),
      m_dataPointer(nullptr),
      m_dataSize(0),
      m_dataAvailable(0),
      m_downloadSucceed(false) {
    if (m_request)
        m_request->retain();
}

CCHttpResponse::~CCHttpResponse() {
    if (m_request)
        m_request->release();
}

void CCHttpResponse::setResponseData(const std::vector<char>* data) {
    m_body = data ? *data : std::vector<char>();
}

void CCHttpResponse::setResponseHeader(const std::vector<char>* header) {
    m_header = header ? *header : std::vector<char>();
}

// Header lines split at every CR or LF; a line with a colon gives a name (before the first
// colon) and a value (after it), both with every white-space character removed, inside too:
// "Content-Type: text/html; charset=utf-8" gives "text/html;charset=utf-8". Names match
// exactly; a later line of the same name wins.
std::string CCHttpResponse::getHeader(const char* name) const {
    std::map<std::string, std::string> headers;
    std::string line;
    auto take = [&headers](const std::string& l) {
        size_t colon = l.find(':');
        if (colon == std::string::npos)
            return;
        std::string key, value;
        for (size_t i = 0; i < l.size(); ++i) {
            // isspace is undefined for negative values, which a plain char above 0x7F can be,
            // hence the unsigned copy.
            unsigned char c = static_cast<unsigned char>(l[i]);
            if (std::isspace(c))
                continue;
            if (i < colon)
                key += static_cast<char>(c);
            else if (i > colon)
                value += static_cast<char>(c);
        }
        headers[key] = value;
    };
    for (char c : m_header) {
        // CR LF ends a line twice; the second time the line is empty, has no colon and is dropped
        // by take, as is a status line such as "HTTP/1.1 200 OK".
        if (c == '\r' || c == '\n') {
            take(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // The last line may have no line end, so it is taken here.
    take(line);
    auto it = headers.find(name ? name : "");
    return it == headers.end() ? std::string() : it->second;
}

int CCHttpResponse::readableDataSize() const {
    if (!m_dataPointer)
        return 0;
    // A data size of 100 with 40 bytes available gives 40.
    return m_dataSize < m_dataAvailable ? m_dataSize : m_dataAvailable;
}

void CCHttpResponse::setResponseData(const char* data, int length) {
    m_ownedData.assign(data, data + (data && length > 0 ? length : 0));
    m_dataPointer = m_ownedData.data();
    m_dataAvailable = static_cast<int>(m_ownedData.size());
}

const char* CCHttpResponse::getResponseDataBuff() {
    int n = readableDataSize();
    m_dataText.assign(m_dataPointer ? m_dataPointer : "", static_cast<size_t>(n));
    return m_dataText.c_str();
}

void CCHttpResponse::setResponseDataBuff(const char* text) {
    setResponseData(text, text ? static_cast<int>(std::strlen(text)) : 0);
}

std::string CCHttpResponse::getResponseString() const {
    return std::string(m_dataPointer ? m_dataPointer : "", static_cast<size_t>(readableDataSize()));
}

// Call this once m_body is filled: changing the vector later can move the bytes m_dataPointer aims
// at.
void CCHttpResponse::useBodyAsData() {
    m_dataPointer = m_body.data();
    m_dataAvailable = static_cast<int>(m_body.size());
    m_dataSize = m_dataAvailable;
}

void CCHttpResponse::useInflatedData(std::vector<char>&& area, int produced) {
    m_ownedData = std::move(area);
    m_dataPointer = m_ownedData.data();
    m_dataAvailable = static_cast<int>(m_ownedData.size());
    m_dataSize = produced < m_dataAvailable ? produced : m_dataAvailable;
}

void CCHttpResponse::clearData() {
    m_dataPointer = nullptr;
    m_dataSize = 0;
    m_dataAvailable = 0;
    // The swap gives the memory back, which clear() need not do.
    std::vector<char>().swap(m_ownedData);
}

}  // namespace extension
}  // namespace cocos2d
