// CCHttpRequest: one HTTP request for CCHttpClient — type, URL, body, headers, tag, user data and
// what to call with the response (a native target and selector, a script handler, or both).
#ifndef __CC_HTTP_REQUEST_H__
#define __CC_HTTP_REQUEST_H__

#include <string>
#include <vector>

#include "CCObject.h"

namespace cocos2d {
namespace extension {

class CCHttpClient;
class CCHttpResponse;

// The native response callback: the client and the response (valid during the call only).
typedef void (CCObject::*SEL_HttpResponse)(CCHttpClient* client, CCHttpResponse* response);
#define httpresponse_selector(_SELECTOR) (cocos2d::extension::SEL_HttpResponse)(&_SELECTOR)

class CCHttpRequest : public CCObject {
public:
    // The engine's request types with the download type added. Values are fixed: scripts pass
    // them as numbers, any number (hence the fixed underlying type).
    typedef enum : int {
        kHttpGet = 0,
        kHttpPost = 1,
        kHttpPut = 2,
        kHttpDelete = 3,
        kHttpDownload = 4,  // a GET whose body is saved to a file when it is dispatched
        kHttpUnkown = 5,    // not performed: the response fails with code -1
    } HttpRequestType;

    CCHttpRequest();
    virtual ~CCHttpRequest();

    // Scripts pass any number; anything but 0 to 4 is performed as kHttpUnkown.
    void setRequestType(HttpRequestType type) { m_type = type; }
    HttpRequestType getRequestType() const { return m_type; }

    void setUrl(const char* url) { m_url = url ? url : ""; }
    const char* getUrl() const { return m_url.c_str(); }

    // Copies `length` bytes (the body of POST and PUT).
    void setRequestData(const char* buffer, unsigned int length);
    // The body with a zero byte after it, so scripts can read it as a text.
    char* getRequestData();
    int getRequestDataSize() const { return static_cast<int>(m_data.size() - 1); }

    void setTag(const char* tag) { m_tag = tag ? tag : ""; }
    const char* getTag() const { return m_tag.c_str(); }

    // Opaque to the client; neither retained nor freed.
    void setUserData(void* data) { m_userData = data; }
    void* getUserData() const { return m_userData; }

    // The native callback. The target is retained until the request is destroyed, so it is
    // alive when the response arrives.
    void setResponseCallback(CCObject* target, SEL_HttpResponse selector);
    CCObject* getTarget() const { return m_target; }
    SEL_HttpResponse getSelector() const { return m_selector; }

    // Headers as whole lines ("Name: value").
    void setHeaders(const std::vector<std::string>& headers) { m_headers = headers; }
    const std::vector<std::string>& getHeaders() const { return m_headers; }
    void addRequestHeader(std::string& header) { m_headers.push_back(header); }

    // The script handler called with each response, before the native callback; 0 for none.
    void setResponseCallbackHandle() { m_scriptResponseHandler = 0; }
    void setResponseCallbackHandle(int handler) { m_scriptResponseHandler = handler; }
    int getResponseCallbackHandle() const { return m_scriptResponseHandler; }

    // Stored for the scripts; no transfer calls it.
    void setProgressHandle() { m_progressHandler = 0; }
    void setProgressHandle(int handler) { m_progressHandler = handler; }
    int getProgressHandle() const { return m_progressHandler; }

    // Whether a 200 body is inflated as gzip at dispatch.
    void setUncompress(bool uncompress) { m_uncompress = uncompress; }
    bool isUncompress() const { return m_uncompress; }

private:
    CCHttpRequest(const CCHttpRequest&) = delete;
    CCHttpRequest& operator=(const CCHttpRequest&) = delete;

    HttpRequestType m_type;
    std::string m_url;
    std::vector<char> m_data;  // the body, then one zero byte
    std::string m_tag;
    CCObject* m_target;
    SEL_HttpResponse m_selector;
    void* m_userData;
    std::vector<std::string> m_headers;
    int m_scriptResponseHandler;
    int m_progressHandler;
    bool m_uncompress;
};

}  // namespace extension
}  // namespace cocos2d

#endif
