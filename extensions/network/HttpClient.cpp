/*
 * Carries a request through three stages: send either leaves it on the tap's kept list or copies
 * it into a job, networkThread turns jobs into results through perform, and update on the main
 * thread takes one result and runs dispatch. m_mutex covers the job and result queues and m_stop,
 * while progress and abort pass through atomics. The reference taken in send moves along with the
 * request and is given up in dispatch or stopAndDrop. The resolver and the tap are file statics,
 * so they outlast destroyInstance and serve the next client.
 */
#include "HttpClient.h"

#include <curl/curl.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "CCCommon.h"
#include "CCDirector.h"
#include "CCFileUtils.h"
#include "CCPathGuard.h"
#include "CCScheduler.h"
#include "CCScriptSupport.h"

namespace cocos2d {
namespace extension {

namespace {

CCHttpClient* s_instance = nullptr;
CCHttpClient::DownloadPathResolver s_downloadPath;
CCHttpClientTap* s_tap = nullptr;

struct Sink {
    std::vector<char>* bytes;
    size_t limit;
    bool overflow;
};

size_t collect(char* data, size_t size, size_t count, void* target) {
    Sink* sink = static_cast<Sink*>(target);
    size_t n = size * count;
    // A total equal to the limit still fits. With a limit of 1048576 and 1048000 bytes held, a
    // chunk of 1000 would make 1049000, so none of it is stored.
    if (sink->bytes->size() + n > sink->limit) {
        sink->overflow = true;
        return 0;  // ends the transfer with an error
    }
    sink->bytes->insert(sink->bytes->end(), data, data + n);
    return n;
}

}  // namespace

CCHttpClient* CCHttpClient::getInstance() {
    if (!s_instance) {
        // A function static, so libcurl's global set-up runs once per process even when the client
        // is destroyed and made again.
        static bool curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        (void)curlReady;
        s_instance = new CCHttpClient();
    }
    return s_instance;
}

void CCHttpClient::destroyInstance() {
    if (!s_instance)
        return;
    CCHttpClient* client = s_instance;
    // Cleared before the requests are released, so a getInstance call made during that release
    // gets a new client and not the one being torn down.
    s_instance = nullptr;
    client->stopAndDrop();
    client->release();
}

void CCHttpClient::setDownloadPathResolver(DownloadPathResolver resolver) {
    s_downloadPath = std::move(resolver);
}

void CCHttpClient::setTap(CCHttpClientTap* tap) {
    s_tap = tap;
}

CCHttpClient::CCHttpClient()
    : m_connectTimeout(30),
      m_readTimeout(60),
      m_stop(false),
      m_abort(false),
      m_current(nullptr),
      m_received(0),
      m_expected(0),
      m_outstanding(0),
      m_waitAFrame(false) {}

CCHttpClient::~CCHttpClient() {
    // After destroyInstance this is a second pass, which finds the thread joined and the queues
    // empty.
    stopAndDrop();
}

// Main thread. The thread is joined first, so nothing else reads the queues afterwards.
void CCHttpClient::stopAndDrop() {
    {
        // Setting the flag under the mutex keeps the network thread from missing it between
        // testing its wait condition and falling asleep.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    // Makes the progress callback return 1, which ends a running transfer; otherwise the join
    // below would last until that transfer finished or timed out.
    m_abort = true;
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    // A request sits in just one of the three lists, so each is released once. One that was in
    // transfer has moved to m_results by now.
    for (Job& job : m_jobs)
        job.request->release();
    for (Result& result : m_results)
        result.request->release();
    for (CCHttpRequest* request : m_kept)
        request->release();
    m_jobs.clear();
    m_results.clear();
    m_kept.clear();
    m_outstanding = 0;
    setDispatching(false);
}

// The dispatcher is one of the engine's own per-frame services, like the action manager: an
// update at system priority. Whoever clears what the game scheduled (a test's fresh state)
// leaves it running, so responses still owed are handed out. Scheduling it again is harmless,
// so each send asks for it and no flag of ours can say it runs when the scheduler has dropped
// it (as the director's end does).
void CCHttpClient::setDispatching(bool on) {
    CCScheduler* scheduler = CCDirector::sharedDirector()->getScheduler();
    if (on)
        scheduler->scheduleUpdateForTarget(this, kCCPrioritySystem, false);
    else
        scheduler->unscheduleUpdateForTarget(this);
}

// A response is handed out no earlier than the frame after the one its wait began in, as an
// engine timer would: by then the autorelease pool has let go of whatever the sending frame
// dropped, so a callback can tell whether anybody still holds what it is about to fill.
void CCHttpClient::update(float dt) {
    if (m_waitAFrame) {
        m_waitAFrame = false;
        return;
    }
    dispatchResponseCallbacks(dt);
}

void CCHttpClient::send(CCHttpRequest* request) {
    if (!request)
        return;
    request->retain();
    if (s_tap && s_tap->requested(request))
        m_kept.push_back(request);
    else
        queueJob(request);
    // Only the step from 0 to 1 starts a wait; a second send while the first is still owed does
    // not delay the dispatcher again.
    if (m_outstanding++ == 0)
        m_waitAFrame = true;
    setDispatching(true);
}

void CCHttpClient::queueJob(CCHttpRequest* request) {
    Job job;
    job.request = request;
    job.type = request->getRequestType();
    job.url = request->getUrl();
    // The size leaves out the zero byte that the request keeps after its body: for a body of 5
    // bytes, 6 are stored and 5 are copied.
    job.data.assign(request->getRequestData(),
                    request->getRequestData() + request->getRequestDataSize());
    job.headers = request->getHeaders();
    // The time-outs are fixed here, so changing them later does not affect a job already in the
    // queue.
    job.connectTimeout = m_connectTimeout;
    job.readTimeout = m_readTimeout;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The thread starts with the first job. It needs m_mutex before it can look at the queue,
        // so it waits until the job has been pushed.
        if (!m_thread.joinable())
            m_thread = std::thread(&CCHttpClient::networkThread, this);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void CCHttpClient::networkThread() {
    // If this fails the loop still runs, and perform answers each job with an error, so the
    // callbacks are still called.
    CURL* curl = curl_easy_init();
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            // Stopping wins over waiting jobs; those left in m_jobs are released by stopAndDrop.
            if (m_stop)
                break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Runs without the lock, so send and the dispatcher are not held up for the length of a
        // transfer.
        Result result = perform(curl, job);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stop) {
            // destroyInstance releases it with the rest once the thread is joined.
            m_results.push_back(std::move(result));
            break;
        }
        m_results.push_back(std::move(result));
    }
    if (curl)
        curl_easy_cleanup(curl);
}

int CCHttpClient::onTransferProgress(void* client, long long expected, long long received,
                                     long long, long long) {
    CCHttpClient* self = static_cast<CCHttpClient*>(client);
    // The two figures are stored one after the other, so a reader on the main thread may see a new
    // total beside an older received count.
    self->m_expected = static_cast<double>(expected);
    self->m_received = static_cast<double>(received);
    return self->m_abort ? 1 : 0;
}

bool CCHttpClient::getTransferProgress(const CCHttpRequest* request, double* received,
                                       double* expected) {
    if (!request)
        return false;
    double got = 0, wanted = 0;
    if (s_tap && std::find(m_kept.begin(), m_kept.end(), request) != m_kept.end()) {
        if (!s_tap->progress(request, &got, &wanted))
            return false;
    } else {
        // The pointer is only compared, never followed, so asking about a request that is waiting
        // or finished just gives false.
        if (m_current.load() != request)
            return false;
        got = m_received;
        wanted = m_expected;
        if (s_tap)
            s_tap->progressed(request, got, wanted);
    }
    if (received)
        *received = got;
    if (expected)
        *expected = wanted;
    return true;
}

// Network thread: one transfer, nothing of the engine touched.
CCHttpClient::Result CCHttpClient::perform(void* handle, const Job& job) {
    Result result;
    result.request = job.request;
    result.succeed = false;
    result.code = -1;
    // Types outside 0 to 4, such as 5 or -1, end here with code -1 and no network use.
    if (job.type < CCHttpRequest::kHttpGet || job.type > CCHttpRequest::kHttpDownload) {
        result.error = "unknown request type";
        return result;
    }
    CURL* curl = static_cast<CURL*>(handle);
    if (!curl) {
        result.error = "curl_easy_init failed";
        return result;
    }
    // Drops the previous job's options, such as a custom "DELETE" method that would otherwise
    // stick to the next GET, but keeps open connections for reuse.
    curl_easy_reset(curl);
    char errorText[CURL_ERROR_SIZE] = {0};
    Sink body{&result.body, kMaxBodySize, false};
    // Header lines have their own limit of 1048576 bytes. When redirects are followed, the headers
    // of every hop collect here.
    Sink header{&result.header, 1u << 20, false};
    curl_easy_setopt(curl, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // Keeps libcurl from using signals for its time-outs, which does not suit a process with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Job holds both time-outs as long because curl_easy_setopt is variadic and reads a long for
    // these options.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, job.connectTimeout);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, job.readTimeout);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to match the host name; a mismatch fails the transfer.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &header);
    // Progress calls are off by default in libcurl. Without them neither getTransferProgress nor
    // the abort in stopAndDrop would work.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &CCHttpClient::onTransferProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    // libcurl does not copy this list, so it has to live until curl_easy_perform has returned.
    struct curl_slist* headers = nullptr;
    for (const std::string& h : job.headers)
        headers = curl_slist_append(headers, h.c_str());
    if (headers)
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    switch (job.type) {
        case CCHttpRequest::kHttpGet:
        case CCHttpRequest::kHttpDownload:
            // Redirects are followed for these two types only; a POST answered with 302 comes back
            // as a failed response with code 302.
            curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
            break;
        case CCHttpRequest::kHttpPost:
            CCLog("%s, %d, %d", job.url.c_str(), (int)job.url.size(), (int)job.data.size());
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
            // libcurl keeps just the pointer, so job.data must stay unchanged during the transfer.
            // The explicit size lets the body contain zero bytes.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, job.data.data());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t)job.data.size());
            break;
        case CCHttpRequest::kHttpPut:
            // This replaces only the method word; the POSTFIELDS option below is what makes
            // libcurl send a body.
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT");
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, job.data.data());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t)job.data.size());
            break;
        case CCHttpRequest::kHttpDelete:
            // No body is sent, even when the request has data set.
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "DELETE");
            break;
        default:
            break;
    }

    // Both are zeroed before m_current names the request, so a progress query that matches it
    // cannot read the previous transfer's figures.
    m_received = 0;
    m_expected = 0;
    m_current = job.request;
    CURLcode code = curl_easy_perform(curl);
    m_current = nullptr;
    long status = 0;
    // The status stays 0 when no response arrived, so a failed connection gives code 0, while -1
    // means the transfer was never tried.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    result.code = static_cast<int>(status);
    if (code != CURLE_OK) {
        // libcurl would report an oversized body only as a write error, so it gets its own text.
        // Oversized headers keep libcurl's message.
        result.error = body.overflow
                           ? "response body exceeds " + std::to_string(kMaxBodySize) + " bytes"
                           : std::string(errorText[0] ? errorText : curl_easy_strerror(code));
    }
    // Only 200 counts as success. A 404 or 204 that arrives whole has succeed false and an empty
    // error text.
    result.succeed = code == CURLE_OK && status == 200;
    if (headers)
        curl_slist_free_all(headers);
    return result;
}

size_t CCHttpClient::readyResponseCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_results.size();
}

// The next response to hand out: one the network thread performed, else the tap's answer to
// the oldest request it keeps.
bool CCHttpClient::takeResult(Result* result) {
    {
        // The lock ends with this block, so the tap is asked for its answer without holding up the
        // network thread.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_results.empty()) {
            *result = std::move(m_results.front());
            m_results.pop_front();
            return true;
        }
    }
    CCHttpDelivery answer;
    // Only the oldest kept request is offered, so one without an answer yet holds back those kept
    // after it.
    if (m_kept.empty() || !s_tap || !s_tap->answer(m_kept.front(), &answer))
        return false;
    result->request = m_kept.front();
    m_kept.pop_front();
    result->succeed = answer.succeed;
    result->code = answer.code;
    result->error = std::move(answer.error);
    result->body = std::move(answer.body);
    result->header = std::move(answer.header);
    return true;
}

void CCHttpClient::dispatchResponseCallbacks(float) {
    Result result;
    if (!takeResult(&result))
        return;
    retain();  // a callback may destroy the shared instance
    // Counted down before the callbacks run: a send made inside one then sees zero, starts a new
    // one-frame wait and schedules the dispatcher again.
    if (--m_outstanding <= 0)
        setDispatching(false);
    dispatch(result);
    release();
}

void CCHttpClient::dispatch(Result& result) {
    CCHttpRequest* request = result.request;
    if (s_tap) {
        // The contents are swapped into the delivery and back, which spares a copy of a body that
        // may be 64 MB.
        CCHttpDelivery delivery;
        delivery.succeed = result.succeed;
        delivery.code = result.code;
        delivery.error.swap(result.error);
        delivery.body.swap(result.body);
        delivery.header.swap(result.header);
        s_tap->delivered(request, delivery);
        result.error.swap(delivery.error);
        result.body.swap(delivery.body);
        result.header.swap(delivery.header);
    }
    CCHttpResponse* response = new CCHttpResponse(request);
    request->release();  // the response holds it now
    response->setSucceed(result.succeed);
    response->setResponseCode(result.code);
    response->setErrorBuffer(result.error.c_str());
    response->getResponseData()->swap(result.body);
    response->getResponseHeader()->swap(result.header);

    // Downloads take this branch whatever the status and ignore the uncompress flag. Otherwise a
    // body is inflated only for code 200, so an error page is passed on as received.
    if (request->getRequestType() == CCHttpRequest::kHttpDownload) {
        saveDownload(response, request->getUrl());
    } else if (result.code == 200 && request->isUncompress()) {
        std::vector<char> area;
        const std::vector<char>& body = *response->getResponseData();
        int produced = inflateGzip(body.data(), body.size(), &area);
        response->useInflatedData(std::move(area), produced);
    } else {
        response->useBodyAsData();
    }

    if (int handler = request->getResponseCallbackHandle()) {
        if (CCScriptEngineProtocol* engine =
                CCScriptEngineManager::sharedManager()->getScriptEngine())
            engine->executeObjectHandler(handler, response, "CCHttpResponse");
    }
    CCObject* target = request->getTarget();
    SEL_HttpResponse selector = request->getSelector();
    if (target && selector)
        (target->*selector)(this, response);
    response->clearData();
    response->release();
}

// A download's body goes to the file the game names for its URL, appended ("ab+"). Only a
// complete 200 transfer is written; any failure leaves no file there, and a write that fails
// removes what it began.
void CCHttpClient::saveDownload(CCHttpResponse* response, const std::string& url) {
    response->clearData();
    // Failure is assumed first; only the last line of this method turns it to true, so each early
    // return reports a failed download.
    response->setDownloadSucceed(false);
    std::string root, path;
    // Checked before any unlink, folder or write, so a refused path is left untouched.
    if (!s_downloadPath || !s_downloadPath(url, &root, &path) ||
        !CCPathGuard::isInside(root, path)) {
        CCLog("download %s refused: its save path is not inside the download directory",
              url.c_str());
        return;
    }
    if (!response->isSucceed()) {
        unlink(path.c_str());
        return;
    }
    // The URL's folders below the download directory are made as needed (the path is inside,
    // links resolved, so they are made nowhere else).
    std::string folder = path.substr(0, path.rfind('/') + 1);
    // For the path "/dl/a/b.zip" the folder is "/dl/a/". A path without a slash gives an empty
    // folder, and this step is skipped.
    if (!folder.empty() && !CCFileUtils::createDirectories(folder)) {
        CCLog("download %s: cannot make the folder %s", url.c_str(), folder.c_str());
        return;
    }
    const std::vector<char>& body = *response->getResponseData();
    FILE* fp = CCPathGuard::fopenForWrite(root, path, "ab+");
    if (!fp) {
        CCLog("download %s: cannot write %s (%s)", url.c_str(), path.c_str(), strerror(errno));
        return;
    }
    // An empty 200 body writes nothing, yet the file is still created and the download counts as
    // succeeded.
    size_t written = body.empty() ? 0 : fwrite(body.data(), 1, body.size(), fp);
    // Closing flushes the buffered bytes, so a full disk may show up only here.
    bool closed = fclose(fp) == 0;
    if (written != body.size() || !closed) {
        CCLog("download %s: cannot write %s", url.c_str(), path.c_str());
        unlink(path.c_str());
        return;
    }
    response->setDownloadSucceed(true);
}

int CCHttpClient::inflateGzip(const char* data, size_t size, std::vector<char>* area) {
    // Done before any check, so the area has its full size and is zeroed even when 0 is returned.
    area->assign(kInflateAreaSize, '\0');
    if (!data || size == 0)
        return 0;
    z_stream z;
    std::memset(&z, 0, sizeof z);
    // 31 is 15, the largest window, plus 16, which tells zlib to accept only the gzip format.
    if (inflateInit2(&z, 31) != Z_OK)
        return 0;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    // avail_in is narrower than size_t on 64-bit platforms, so the size is capped instead of being
    // cut to its low bits.
    z.avail_in = static_cast<uInt>(size > 0xffffffffu ? 0xffffffffu : size);
    z.next_out = reinterpret_cast<Bytef*>(area->data());
    z.avail_out = kInflateAreaSize;
    inflate(&z, Z_SYNC_FLUSH);  // what it produced counts, even before a damaged trailer
    // Content of 1000 bytes leaves 50200 of the 51200 free and gives 1000; content of 60000 bytes
    // fills the area and gives 51200.
    int produced = static_cast<int>(kInflateAreaSize - z.avail_out);
    inflateEnd(&z);
    return produced;
}

int CCHttpClient::inflateGzipFile(const char* path, std::vector<char>* area) {
    area->assign(kInflateAreaSize, '\0');
    if (!path || !*path)
        return 0;
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    std::string full = files->fullPathForFilename(path);
    unsigned long size = 0;
    unsigned char* bytes = files->getFileData(full.c_str(), "rb", &size);
    int produced = 0;
    if (bytes && size > 0)
        produced = inflateGzip(reinterpret_cast<const char*>(bytes), size, area);
    // free accepts null, so a file that could not be read needs no separate path.
    free(bytes);
    return produced;
}

}  // namespace extension
}  // namespace cocos2d
