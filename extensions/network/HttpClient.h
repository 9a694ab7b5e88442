// CCHttpClient: the shared HTTP client. Requests sent on the main thread are performed one at a
// time, in order, on one network thread (libcurl's easy interface, one handle, so connections
// are reused); the responses come back on the main thread through a scheduled dispatcher, one
// per frame, which saves downloads, inflates gzip bodies and calls the script handler and then
// the native callback of each request.
//
// The network thread touches no engine object: send() copies what the transfer needs, and the
// response object is made on the main thread at dispatch. The client retains each request from
// send() until its response has been dispatched.
#ifndef __CC_HTTP_CLIENT_H__
#define __CC_HTTP_CLIENT_H__

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "HttpRequest.h"
#include "HttpResponse.h"

namespace cocos2d {
namespace extension {

// What came back for one request as the client hands it out on the main thread, before a
// download is saved or a body inflated.
struct CCHttpDelivery {
    bool succeed = false;
    int code = -1;
    std::string error;
    std::vector<char> body;
    std::vector<char> header;
};

// A developer tool's place in the client: the desktop shell's session recorder watches every
// request and response here, and its replayer answers requests in the network's place. Nothing
// is installed otherwise. Every call comes on the main thread.
class CCHttpClientTap {
public:
    virtual ~CCHttpClientTap() {}
    // send() queues `request`. True keeps it off the network: answer() gives its response.
    virtual bool requested(CCHttpRequest* request) = 0;
    // Asked once a frame for the oldest request the tap keeps: true hands `out` out now.
    virtual bool answer(CCHttpRequest* request, CCHttpDelivery* out) = 0;
    // getTransferProgress of a kept request: false when it is not being transferred.
    virtual bool progress(const CCHttpRequest* request, double* received, double* expected) = 0;
    // getTransferProgress answered true for a transfer on the network.
    virtual void progressed(const CCHttpRequest* request, double received, double expected) = 0;
    // A response is handed out (an answer of the tap too), before its callbacks.
    virtual void delivered(CCHttpRequest* request, const CCHttpDelivery& delivery) = 0;
};

class CCHttpClient : public CCObject {
public:
    // Gzip bodies are inflated into an area of this many bytes; longer contents are cut.
    static const int kInflateAreaSize = 51200;
    // Bodies above this size fail the transfer ("response body exceeds … bytes").
    static const size_t kMaxBodySize = 64u << 20;

    static CCHttpClient* getInstance();
    // Stops the network thread (a transfer in progress is aborted), drops every request not yet
    // dispatched without calling its callbacks, and frees the client. getInstance makes a new one.
    static void destroyInstance();

    // Queues the request (retained until its response is dispatched). Null is ignored.
    void send(CCHttpRequest* request);

    // Seconds; they apply to transfers that start later. The read time-out bounds the whole
    // transfer.
    void setTimeoutForConnect(int seconds) { m_connectTimeout = seconds; }
    int getTimeoutForConnect() { return m_connectTimeout; }
    void setTimeoutForRead(int seconds) { m_readTimeout = seconds; }
    int getTimeoutForRead() { return m_readTimeout; }

    // Where a download of `url` is saved: the game installs this at launch. It fills the file's
    // path and the directory the path must stay inside, or returns false when it has no place.
    typedef std::function<bool(const std::string& url, std::string* root, std::string* path)>
        DownloadPathResolver;
    static void setDownloadPathResolver(DownloadPathResolver resolver);

    // Inflates a gzip stream with one inflate call into a zeroed area of kInflateAreaSize bytes;
    // returns the number of bytes produced (0 when the data is not gzip).
    static int inflateGzip(const char* data, size_t size, std::vector<char>* area);
    // Reads a file through the engine's file utilities (search paths apply) and inflates it as
    // above; 0 when the file is missing, empty or not gzip.
    static int inflateGzipFile(const char* path, std::vector<char>* area);

    // How far the transfer of `request` has come, while the network thread performs it: bytes
    // received and expected (0 when unknown). False when that request is not being performed.
    bool getTransferProgress(const CCHttpRequest* request, double* received, double* expected);

    // Responses performed and waiting for the dispatcher.
    size_t readyResponseCount();

    // Installs the developer tool's tap (nullptr: none); before the first send.
    static void setTap(CCHttpClientTap* tap);

    // The dispatcher, scheduled while responses are outstanding: one response per call.
    void dispatchResponseCallbacks(float dt);
    // The scheduler's per-frame call while responses are outstanding: the dispatcher.
    virtual void update(float dt);

private:
    CCHttpClient();
    virtual ~CCHttpClient();

    // What the network thread needs of a request, copied on the main thread.
    struct Job {
        CCHttpRequest* request;  // carried, never touched, by the network thread
        CCHttpRequest::HttpRequestType type;
        std::string url;
        std::vector<char> data;
        std::vector<std::string> headers;
        long connectTimeout;
        long readTimeout;
    };
    struct Result {
        CCHttpRequest* request;
        bool succeed;
        int code;
        std::vector<char> body;
        std::vector<char> header;
        std::string error;
    };

    void queueJob(CCHttpRequest* request);
    void networkThread();
    Result perform(void* curl, const Job& job);
    bool takeResult(Result* result);
    void dispatch(Result& result);
    void saveDownload(CCHttpResponse* response, const std::string& url);
    void stopAndDrop();
    void setDispatching(bool on);
    static int onTransferProgress(void* client, long long expected, long long received, long long,
                                  long long);

    std::atomic<int> m_connectTimeout;
    std::atomic<int> m_readTimeout;

    std::thread m_thread;
    std::mutex m_mutex;  // guards the two queues and m_stop
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    std::deque<Result> m_results;
    bool m_stop;
    std::atomic<bool> m_abort;  // read by the transfer's progress callback

    std::atomic<const CCHttpRequest*> m_current;
    std::atomic<double> m_received;
    std::atomic<double> m_expected;

    std::deque<CCHttpRequest*> m_kept;  // main thread: requests the tap answers
    int m_outstanding;                  // main thread: sent and not yet dispatched
    bool m_waitAFrame;  // main thread: the dispatcher's first frame after it had nothing owed
};

}  // namespace extension
}  // namespace cocos2d

#endif
