/*
 * Manages the body bytes and the reference held on the callback target.
 */
#include "HttpRequest.h"

namespace cocos2d {
namespace extension {

CCHttpRequest::CCHttpRequest()
    : m_type(kHttpUnkown),
      m_data(1, '\0'),
      m_target(nullptr),
      m_selector(nullptr),
      m_userData(nullptr),
      m_scriptResponseHandler(0),
      m_progressHandler(0),
      m_uncompress(false) {}

CCHttpRequest::~CCHttpRequest() {
    if (m_target)
        m_target->release();
}

void CCHttpRequest::setRequestData(const char* buffer, unsigned int length) {
    // Null or empty input leaves just this zero byte, so getRequestDataSize gives 0.
    m_data.assign(1, '\0');
    if (buffer && length > 0)
        m_data.insert(m_data.begin(), buffer, buffer + length);
}

char* CCHttpRequest::getRequestData() {
    return m_data.data();
}

void CCHttpRequest::setResponseCallback(CCObject* target, SEL_HttpResponse selector) {
    // Retained before the old target is released, so setting the same target again cannot destroy
    // it.
    if (target)
        target->retain();
    if (m_target)
        m_target->release();
    m_target = target;
    m_selector = selector;
}

}  // namespace extension
}  // namespace cocos2d
