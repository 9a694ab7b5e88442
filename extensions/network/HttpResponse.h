// CCHttpResponse: what came back for one CCHttpRequest — success, status code, body and header
// bytes, curl's error text — and the processed body the dispatcher prepares for the callbacks
// (the body itself, its gzip inflation, or nothing for a download).
#ifndef __CC_HTTP_RESPONSE_H__
#define __CC_HTTP_RESPONSE_H__

#include <string>
#include <vector>

#include "HttpRequest.h"

namespace cocos2d {
namespace extension {

class CCHttpResponse : public CCObject {
public:
    // Retains the request for the response's life.
    explicit CCHttpResponse(CCHttpRequest* request);
    virtual ~CCHttpResponse();

    CCHttpRequest* getHttpRequest() const { return m_request; }

    // True when the transfer completed and the status code was 200.
    bool isSucceed() const { return m_succeed; }
    void setSucceed(bool succeed) { m_succeed = succeed; }

    std::vector<char>* getResponseData() { return &m_body; }
    void setResponseData(const std::vector<char>* data);
    std::vector<char>* getResponseHeader() { return &m_header; }
    void setResponseHeader(const std::vector<char>* header);

    // The HTTP status code, or -1 when the request was not performed.
    int getResponseCode() const { return m_code; }
    void setResponseCode(int code) { m_code = code; }

    const char* getErrorBuffer() const { return m_error.c_str(); }
    void setErrorBuffer(const char* error) { m_error = error ? error : ""; }

    // The value of a response header, or "" (see the white-space rule in HttpResponse.cpp).
    std::string getHeader(const char* name) const;

    // The processed body. It points into this response (or at what setResponseDataBuff gave)
    // and is valid during the callbacks. Readers never go past the bytes it points at,
    // whatever the data size says.
    const char* getResponseDataPointer() const { return m_dataPointer; }
    int getResponseDataSize() const { return m_dataSize; }
    void setResponseDataSize(int size) { m_dataSize = size < 0 ? 0 : size; }
    // Points the processed body at a copy of `data` (`length` bytes).
    void setResponseData(const char* data, int length);
    // The processed body as a text, up to its end (zero-terminated copy).
    const char* getResponseDataBuff();
    // The scripts' form: a copy of the text becomes the processed body.
    void setResponseDataBuff(const char* text);
    // The first data-size bytes of the processed body.
    std::string getResponseString() const;
    // How many bytes of the processed body may be read: the data size, bounded by what the
    // pointer points at.
    int readableDataSize() const;

    bool isDownloadSucceed() const { return m_downloadSucceed; }
    void setDownloadSucceed(bool succeed) { m_downloadSucceed = succeed; }

    // Used by the dispatcher: the processed body points at the body, at an inflated area
    // owned by the response, or at nothing.
    void useBodyAsData();
    void useInflatedData(std::vector<char>&& area, int produced);
    void clearData();

private:
    CCHttpResponse(const CCHttpResponse&) = delete;
    CCHttpResponse& operator=(const CCHttpResponse&) = delete;

    CCHttpRequest* m_request;
    bool m_succeed;
    std::vector<char> m_body;
    std::vector<char> m_header;
    int m_code;
    std::string m_error;

    const char* m_dataPointer;
    int m_dataSize;
    int m_dataAvailable;            // bytes at m_dataPointer
    std::vector<char> m_ownedData;  // inflated or script-given bytes
    std::string m_dataText;         // what getResponseDataBuff handed out last
    bool m_downloadSucceed;
};

}  // namespace extension
}  // namespace cocos2d

#endif
