// CCHttpClient against the dev server on 127.0.0.1: real transfers on the network thread,
// responses dispatched by the engine scheduler one per frame.
#include <gtest/gtest.h>

#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "CCCommon.h"
#include "CCDirector.h"
#include "CCScheduler.h"
#include "DevServerProcess.h"
#include "FakeScriptEngine.h"
#include "HttpClient.h"

using namespace cocos2d;
using namespace cocos2d::extension;
namespace fs = std::filesystem;

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string gzip(const std::string& data) {
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, data.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// What a callback saw, copied while the response was valid.
struct Seen {
    std::string url;
    std::string tag;
    bool succeed = false;
    int code = 0;
    int dataSize = 0;
    std::string data;
    std::string body;
    bool downloadSucceed = false;
    std::string contentType;
    std::string error;
};

class Receiver : public CCObject {
public:
    void onResponse(CCHttpClient*, CCHttpResponse* response) {
        Seen s;
        CCHttpRequest* request = response->getHttpRequest();
        s.url = request->getUrl();
        s.tag = request->getTag();
        s.succeed = response->isSucceed();
        s.code = response->getResponseCode();
        s.dataSize = response->getResponseDataSize();
        s.data = response->getResponseString();
        s.body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
        s.downloadSucceed = response->isDownloadSucceed();
        s.contentType = response->getHeader("Content-Type");
        s.error = response->getErrorBuffer();
        seen.push_back(s);
        if (order)
            order->push_back("native " + s.data);
    }
    std::vector<Seen> seen;
    std::vector<std::string>* order = nullptr;  // when set, each callback is noted there too
};

class HttpClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char tmpl[] = "/tmp/bm_http_client_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        s_root = new std::string(tmpl);
        fs::create_directories(*s_root + "/www/img");
        fs::create_directories(*s_root + "/cache");
        std::ofstream(*s_root + "/www/img/a.png", std::ios::binary) << "PNGDATA-1234";
        std::string big;
        for (int i = 0; i < 60000; ++i)
            big += static_cast<char>('a' + i % 26);
        std::ofstream(*s_root + "/www/big.gz", std::ios::binary) << gzip(big);
        s_big = new std::string(big);
        s_server = new DevServerProcess(BM_BINARY_DIR, {"--http-root", *s_root + "/www"});
    }
    static void TearDownTestSuite() {
        delete s_server;
        std::error_code ec;
        fs::remove_all(*s_root, ec);
        delete s_root;
        delete s_big;
    }
    void SetUp() override {
        ASSERT_GT(s_server->httpPort(), 0);
        m_receiver = new Receiver();
        m_cache = *s_root + "/cache";
        std::string cache = m_cache;
        // Downloads land in the cache folder under the URL's last component.
        CCHttpClient::setDownloadPathResolver(
            [cache](const std::string& url, std::string* root, std::string* path) {
                *root = cache;
                *path = cache + url.substr(url.rfind('/'));
                return true;
            });
        CCLogSetSink([this](const std::string& line) { m_log.push_back(line); });
        get("/_dev/reset");
        m_receiver->seen.clear();
    }
    void TearDown() override {
        CCHttpClient::destroyInstance();
        CCHttpClient::setTap(nullptr);
        CCHttpClient::setDownloadPathResolver(nullptr);
        CCLogSetSink(nullptr);
        m_receiver->release();
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(m_cache, ec))
            fs::remove_all(entry.path(), ec);
    }

    // A request for the dev server; the caller owns the returned reference.
    CCHttpRequest* request(CCHttpRequest::HttpRequestType type, const std::string& path,
                           const char* tag = "") {
        CCHttpRequest* r = new CCHttpRequest();
        r->setRequestType(type);
        r->setUrl((s_server->httpBase() + path).c_str());
        r->setTag(tag);
        r->setResponseCallback(m_receiver, httpresponse_selector(Receiver::onResponse));
        return r;
    }
    void sendAndRelease(CCHttpRequest* r) {
        CCHttpClient::getInstance()->send(r);
        r->release();  // the client keeps it alive while it is queued
    }
    // Steps frames until `count` responses arrived (or about ten seconds passed).
    void frameUntil(size_t count) {
        for (int i = 0; i < 2000 && m_receiver->seen.size() < count; ++i) {
            CCDirector::sharedDirector()->getScheduler()->update(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_GE(m_receiver->seen.size(), count);
    }
    Seen fetch(CCHttpRequest::HttpRequestType type, const std::string& path) {
        size_t before = m_receiver->seen.size();
        sendAndRelease(request(type, path));
        frameUntil(before + 1);
        return m_receiver->seen.back();
    }
    void get(const std::string& path) { fetch(CCHttpRequest::kHttpGet, path); }
    bool logged(const std::string& part) const {
        for (const auto& l : m_log)
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }

    static std::string* s_root;
    static std::string* s_big;
    static DevServerProcess* s_server;
    Receiver* m_receiver = nullptr;
    std::string m_cache;
    std::vector<std::string> m_log;
};

std::string* HttpClientTest::s_root = nullptr;
std::string* HttpClientTest::s_big = nullptr;
DevServerProcess* HttpClientTest::s_server = nullptr;

TEST_F(HttpClientTest, NewRequestIsUnknownAndIsDispatchedAsAFailure) {
    CCHttpRequest fresh;
    EXPECT_EQ(fresh.getRequestType(), CCHttpRequest::kHttpUnkown);
    EXPECT_EQ(CCHttpClient::getInstance()->getTimeoutForConnect(), 30);
    EXPECT_EQ(CCHttpClient::getInstance()->getTimeoutForRead(), 60);

    for (int type : {5, 99, -3}) {
        Seen s = fetch(static_cast<CCHttpRequest::HttpRequestType>(type), "/img/a.png");
        EXPECT_FALSE(s.succeed) << type;
        EXPECT_EQ(s.code, -1) << type;
        EXPECT_EQ(s.dataSize, 0) << type;
    }
    get("/_dev/hits?path=/img/a.png");
    EXPECT_EQ(m_receiver->seen.back().data, "0\n") << "nothing was sent";
}

TEST_F(HttpClientTest, BodiesAndCodesOfGetPostPutDelete) {
    Seen ok = fetch(CCHttpRequest::kHttpGet, "/img/a.png");
    EXPECT_TRUE(ok.succeed);
    EXPECT_EQ(ok.code, 200);
    EXPECT_EQ(ok.data, "PNGDATA-1234");
    EXPECT_EQ(ok.dataSize, 12);
    EXPECT_EQ(ok.contentType, "image/png");

    // A non-200 answer keeps its body as the processed body.
    Seen missing = fetch(CCHttpRequest::kHttpGet, "/nothing.png");
    EXPECT_FALSE(missing.succeed);
    EXPECT_EQ(missing.code, 404);
    EXPECT_EQ(missing.data, "not found\n");

    Seen redirected = fetch(CCHttpRequest::kHttpGet, "/_dev/redirect?to=/img/a.png");
    EXPECT_EQ(redirected.code, 200) << "GET follows redirects";
    EXPECT_EQ(redirected.data, "PNGDATA-1234");

    CCHttpRequest* post = request(CCHttpRequest::kHttpPost, "/_dev/echo");
    post->setRequestData("a=1\0b", 5);
    std::string header = "X-Game: brightmoor";
    post->addRequestHeader(header);
    sendAndRelease(post);
    CCHttpRequest* put = request(CCHttpRequest::kHttpPut, "/_dev/echo");
    put->setRequestData("put-body", 8);
    sendAndRelease(put);
    sendAndRelease(request(CCHttpRequest::kHttpDelete, "/_dev/echo"));
    frameUntil(6);
    const Seen& posted = m_receiver->seen[3];
    EXPECT_EQ(posted.data.substr(0, 5), "POST\n");
    EXPECT_NE(posted.data.find("X-Game: brightmoor\n"), std::string::npos);
    EXPECT_EQ(posted.data.substr(posted.data.size() - 5), std::string("a=1\0b", 5));
    std::string url = s_server->httpBase() + "/_dev/echo";
    EXPECT_TRUE(logged(url + ", " + std::to_string(url.size()) + ", 5")) << "the POST log line";
    EXPECT_EQ(m_receiver->seen[4].data.substr(0, 4), "PUT\n");
    EXPECT_EQ(m_receiver->seen[4].data.substr(m_receiver->seen[4].data.size() - 8), "put-body");
    EXPECT_EQ(m_receiver->seen[5].data.substr(0, 7), "DELETE\n");
}

TEST_F(HttpClientTest, GzipBodiesAreInflatedIntoTheCappedArea) {
    CCHttpRequest* r = request(CCHttpRequest::kHttpGet, "/big.gz");
    r->setUncompress(true);
    sendAndRelease(r);
    CCHttpRequest* plain = request(CCHttpRequest::kHttpGet, "/img/a.png");
    plain->setUncompress(true);  // not gzip: nothing is produced
    sendAndRelease(plain);
    frameUntil(2);
    EXPECT_EQ(m_receiver->seen[0].dataSize, 51200);
    EXPECT_EQ(m_receiver->seen[0].data, s_big->substr(0, 51200));
    EXPECT_EQ(m_receiver->seen[1].dataSize, 0);

    // The same file read from disk (absolute path: the search paths accept it as it is).
    std::vector<char> area;
    std::ofstream(m_cache + "/small.gz", std::ios::binary) << gzip("packet body");
    EXPECT_EQ(CCHttpClient::inflateGzipFile((m_cache + "/small.gz").c_str(), &area), 11);
    EXPECT_EQ(std::string(area.data(), 11), "packet body");
    EXPECT_EQ(CCHttpClient::inflateGzipFile((m_cache + "/none.gz").c_str(), &area), 0);
}

TEST_F(HttpClientTest, DownloadsAppendAndFailuresLeaveNoFile) {
    std::ofstream(m_cache + "/a.png", std::ios::binary) << "old:";
    Seen saved = fetch(CCHttpRequest::kHttpDownload, "/img/a.png");
    EXPECT_TRUE(saved.downloadSucceed);
    EXPECT_EQ(saved.dataSize, 0);
    EXPECT_EQ(readAll(m_cache + "/a.png"), "old:PNGDATA-1234");

    std::ofstream(m_cache + "/gone.png", std::ios::binary) << "stale";
    Seen missing = fetch(CCHttpRequest::kHttpDownload, "/gone.png");
    EXPECT_FALSE(missing.downloadSucceed);
    EXPECT_EQ(missing.code, 404);
    EXPECT_EQ(missing.dataSize, 0);
    EXPECT_FALSE(fs::exists(m_cache + "/gone.png"));

    // A transfer cut half-way is no download, even though its status was 200.
    get("/_dev/fault?path=/img/a.png&cut=1");
    fs::remove(m_cache + "/a.png");
    Seen cut = fetch(CCHttpRequest::kHttpDownload, "/img/a.png");
    EXPECT_FALSE(cut.succeed);
    EXPECT_FALSE(cut.downloadSucceed);
    EXPECT_FALSE(cut.error.empty());
    EXPECT_FALSE(fs::exists(m_cache + "/a.png"));
}

TEST_F(HttpClientTest, DownloadTargetsOutsideTheDirectoryAreRefused) {
    std::string outside = *s_root + "/outside.png";
    fs::create_symlink(outside, m_cache + "/a.png");  // a dangling link out of the cache
    Seen viaLink = fetch(CCHttpRequest::kHttpDownload, "/img/a.png");
    EXPECT_FALSE(viaLink.downloadSucceed);
    EXPECT_FALSE(fs::exists(outside));

    std::string cache = m_cache;
    CCHttpClient::setDownloadPathResolver(
        [cache](const std::string&, std::string* root, std::string* path) {
            *root = cache;
            *path = cache + "/../escaped.png";
            return true;
        });
    m_log.clear();
    Seen escaped = fetch(CCHttpRequest::kHttpDownload, "/img/a.png");
    EXPECT_FALSE(escaped.downloadSucceed);
    EXPECT_FALSE(fs::exists(*s_root + "/escaped.png"));
    EXPECT_TRUE(logged("refused"));
}

// A save path below folders that do not exist yet gets them, inside the download directory
// only: a folder that is a link out of it is refused and nothing is made outside.
TEST_F(HttpClientTest, DownloadsMakeTheirFoldersInsideTheDirectoryOnly) {
    std::string cache = m_cache;
    std::string target = cache + "/figures/day1/a.png";
    CCHttpClient::setDownloadPathResolver(
        [&target, cache](const std::string&, std::string* root, std::string* path) {
            *root = cache;
            *path = target;
            return true;
        });
    Seen saved = fetch(CCHttpRequest::kHttpDownload, "/img/a.png");
    EXPECT_TRUE(saved.downloadSucceed);
    EXPECT_EQ(readAll(target), "PNGDATA-1234");

    std::string outside = *s_root + "/outside_dir";
    fs::create_directory(outside);
    fs::create_directory_symlink(outside, cache + "/out");
    target = cache + "/out/new/a.png";
    Seen escaped = fetch(CCHttpRequest::kHttpDownload, "/img/a.png");
    EXPECT_FALSE(escaped.downloadSucceed);
    EXPECT_FALSE(fs::exists(outside + "/new"));
    fs::remove_all(outside);
}

TEST_F(HttpClientTest, OneResponsePerFrameInOrder) {
    for (const char* tag : {"first", "second", "third"})
        sendAndRelease(request(CCHttpRequest::kHttpGet, "/img/a.png", tag));
    CCScheduler* scheduler = CCDirector::sharedDirector()->getScheduler();
    scheduler->update(1.0f / 60);  // a new timer starts counting in its first frame
    m_receiver->seen.clear();
    // Every transfer finishes before the next frame.
    CCHttpClient* client = CCHttpClient::getInstance();
    for (int i = 0; i < 2000 && client->readyResponseCount() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(client->readyResponseCount(), 3u);
    for (size_t frame = 1; frame <= 3; ++frame) {
        scheduler->update(1.0f / 60);
        ASSERT_EQ(m_receiver->seen.size(), frame);
    }
    EXPECT_EQ(m_receiver->seen[0].tag, "first");
    EXPECT_EQ(m_receiver->seen[1].tag, "second");
    EXPECT_EQ(m_receiver->seen[2].tag, "third");
}

// The dispatcher outlives a clearing of what the game scheduled (a test's fresh state), and a
// send after the scheduler was cleared whole (the director's end) starts it again; owed
// responses come first, in order.
TEST_F(HttpClientTest, OwedResponsesOutliveAClearedScheduler) {
    CCScheduler* scheduler = CCDirector::sharedDirector()->getScheduler();
    sendAndRelease(request(CCHttpRequest::kHttpGet, "/img/a.png", "kept"));
    scheduler->unscheduleAllWithMinPriority(kCCPriorityNonSystemMin);
    frameUntil(1);
    EXPECT_EQ(m_receiver->seen[0].tag, "kept");

    sendAndRelease(request(CCHttpRequest::kHttpGet, "/img/a.png", "owed"));
    scheduler->unscheduleAll();
    CCHttpClient* client = CCHttpClient::getInstance();
    for (int i = 0; i < 2000 && client->readyResponseCount() < 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (int i = 0; i < 5; ++i)
        scheduler->update(1.0f / 60);
    EXPECT_EQ(m_receiver->seen.size(), 1u) << "nothing dispatches while the scheduler holds none";
    sendAndRelease(request(CCHttpRequest::kHttpGet, "/img/a.png", "later"));
    frameUntil(3);
    ASSERT_EQ(m_receiver->seen.size(), 3u);
    EXPECT_EQ(m_receiver->seen[1].tag, "owed");
    EXPECT_EQ(m_receiver->seen[2].tag, "later");
    // The engine's own per-frame service comes back for the rest of the suite.
    scheduler->scheduleUpdateForTarget(CCDirector::sharedDirector()->getActionManager(),
                                       kCCPrioritySystem, false);
}

TEST_F(HttpClientTest, ReadTimeoutBoundsTheTransfer) {
    get("/_dev/fault?path=/img/a.png&delay=3000");
    CCHttpClient::getInstance()->setTimeoutForRead(1);
    auto start = std::chrono::steady_clock::now();
    Seen late = fetch(CCHttpRequest::kHttpGet, "/img/a.png");
    EXPECT_FALSE(late.succeed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2800));
}

// Destroying the client while a transfer runs and others wait: the transfer is aborted, no
// callback runs, and the client lets go of every request.
TEST_F(HttpClientTest, DestroyInstanceWithRequestsQueuedAndTheThreadRunning) {
    get("/_dev/fault?path=/img/a.png&delay=5000");
    std::vector<CCHttpRequest*> requests;
    for (int i = 0; i < 3; ++i) {
        requests.push_back(request(CCHttpRequest::kHttpGet, "/img/a.png"));
        CCHttpClient::getInstance()->send(requests.back());
    }
    for (int i = 0; i < 200; ++i) {  // wait until the first transfer is on the wire
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (CCHttpClient::getInstance()->getTransferProgress(requests[0], nullptr, nullptr))
            break;
    }
    size_t before = m_receiver->seen.size();
    auto start = std::chrono::steady_clock::now();
    CCHttpClient::destroyInstance();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3000));
    for (int i = 0; i < 5; ++i)
        CCDirector::sharedDirector()->getScheduler()->update(1.0f / 60);
    EXPECT_EQ(m_receiver->seen.size(), before);
    for (CCHttpRequest* r : requests) {
        EXPECT_EQ(r->retainCount(), 1u);
        r->release();
    }
    // A new client works as before.
    get("/_dev/fault?path=/img/a.png");
    EXPECT_EQ(fetch(CCHttpRequest::kHttpGet, "/img/a.png").data, "PNGDATA-1234");
}

// The script handler gets the response first, then the native callback; both see the same
// processed body.
struct RecordingEngine : public FakeScriptEngine {
    explicit RecordingEngine(std::vector<std::string>* l) : FakeScriptEngine(l) {}
    int executeObjectHandler(int handler, CCObject* object, const char* className) override {
        CCHttpResponse* response = dynamic_cast<CCHttpResponse*>(object);
        log->push_back("script " + std::to_string(handler) + " " + className + " " +
                       (response ? response->getResponseString() : std::string("?")));
        return 0;
    }
};

TEST_F(HttpClientTest, ScriptHandlerRunsBeforeTheNativeCallback) {
    std::vector<std::string> calls;
    CCScriptEngineManager::sharedManager()->setScriptEngine(new RecordingEngine(&calls));
    m_receiver->order = &calls;
    CCHttpRequest* r = request(CCHttpRequest::kHttpGet, "/img/a.png");
    r->setResponseCallbackHandle(7);
    sendAndRelease(r);
    frameUntil(1);
    m_receiver->order = nullptr;
    CCScriptEngineManager::sharedManager()->removeScriptEngine();
    EXPECT_EQ(calls, (std::vector<std::string>{"script 7 CCHttpResponse PNGDATA-1234",
                                               "native PNGDATA-1234"}));
}

// The header lookup: lines split at CR or LF, every white-space character gone from names and
// values, exact names, the later of two duplicates.
TEST(HttpResponseTest, HeaderLookupAndBoundedData) {
    CCHttpResponse response(nullptr);
    std::string raw =
        "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
        "Date: Tue, 22 Dec 2026 10:00:00 GMT\nX-Twice: one\rX-Twice: two\r\n"
        "Content-Length:\t1024 \r\nno colon here\r\n";
    std::vector<char> bytes(raw.begin(), raw.end());
    response.setResponseHeader(&bytes);
    struct Case {
        const char* name;
        const char* value;
    } cases[] = {
        {"Content-Type", "text/html;charset=utf-8"},
        {"Date", "Tue,22Dec202610:00:00GMT"},
        {"X-Twice", "two"},
        {"Content-Length", "1024"},
        {"content-type", ""},
        {"Missing", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(response.getHeader(c.name), c.value) << c.name;

    // A data size beyond the bytes the pointer holds never reads past them.
    std::vector<char> body = {'a', 'b', 'c'};
    response.setResponseData(&body);
    response.useBodyAsData();
    response.setResponseDataSize(100000);
    EXPECT_EQ(std::string(response.getResponseDataBuff()), "abc");
    EXPECT_EQ(response.getResponseString(), "abc");
    response.setResponseDataSize(3);
    response.setResponseDataBuff("longer text");
    EXPECT_EQ(response.getResponseString(), "lon") << "the size stays 3, set separately";
    response.setResponseDataSize(11);
    EXPECT_EQ(response.getResponseString(), "longer text");
    response.clearData();
    EXPECT_EQ(std::string(response.getResponseDataBuff()), "");
}

}  // namespace

// A developer tool's tap: it sees each request and each response as handed out, and what it
// keeps off the network it answers itself, one response a frame, in order.
class ScriptedTap : public CCHttpClientTap {
public:
    bool requested(CCHttpRequest* request) override {
        std::string url = request->getUrl();
        requests.push_back(url);
        return url.find("/kept/") != std::string::npos;
    }
    bool answer(CCHttpRequest* request, CCHttpDelivery* out) override {
        ++asked;
        if (holdBack > 0) {
            --holdBack;
            return false;
        }
        std::string url = request->getUrl();
        out->succeed = true;
        out->code = 200;
        std::string body = "answer for " + url.substr(url.rfind('/') + 1);
        out->body.assign(body.begin(), body.end());
        std::string header = "HTTP/1.1 200 OK\r\nContent-Type: text/x-tap\r\n\r\n";
        out->header.assign(header.begin(), header.end());
        return true;
    }
    bool progress(const CCHttpRequest*, double* received, double* expected) override {
        *received = 3;
        *expected = 4;
        return true;
    }
    void progressed(const CCHttpRequest*, double, double) override {}
    void delivered(CCHttpRequest* request, const CCHttpDelivery& delivery) override {
        delivered_.push_back(std::string(request->getUrl()) + " " + std::to_string(delivery.code) +
                             " " + std::string(delivery.body.begin(), delivery.body.end()));
    }
    std::vector<std::string> requests;
    std::vector<std::string> delivered_;
    int asked = 0;
    int holdBack = 0;
};

TEST_F(HttpClientTest, ATapSeesEveryExchangeAndAnswersWhatItKeeps) {
    ScriptedTap tap;
    CCHttpClient::setTap(&tap);
    // From the network: seen at send and at delivery, the body as it came.
    Seen real = fetch(CCHttpRequest::kHttpGet, "/img/a.png");
    EXPECT_EQ(real.data, "PNGDATA-1234");
    ASSERT_EQ(tap.delivered_.size(), 1u);
    EXPECT_EQ(tap.delivered_[0], s_server->httpBase() + "/img/a.png 200 PNGDATA-1234");

    // Kept: answered by the tap once it is ready, a download saved from the answer's bytes.
    tap.holdBack = 2;
    CCHttpRequest* kept = request(CCHttpRequest::kHttpGet, "/kept/one");
    CCHttpClient::getInstance()->send(kept);
    sendAndRelease(request(CCHttpRequest::kHttpDownload, "/kept/two.png"));
    double received = 0, expected = 0;
    EXPECT_TRUE(CCHttpClient::getInstance()->getTransferProgress(kept, &received, &expected));
    EXPECT_EQ(received, 3);
    EXPECT_EQ(expected, 4);
    kept->release();
    size_t before = m_receiver->seen.size();
    for (int frame = 0; frame < 10 && tap.asked < 2; ++frame)
        CCDirector::sharedDirector()->getScheduler()->update(1.0f / 60);
    ASSERT_EQ(tap.asked, 2);
    EXPECT_EQ(m_receiver->seen.size(), before) << "nothing handed out while the tap holds back";
    CCDirector::sharedDirector()->getScheduler()->update(1.0f / 60);
    ASSERT_EQ(m_receiver->seen.size(), before + 1) << "then one response a frame";
    EXPECT_EQ(m_receiver->seen.back().data, "answer for one");
    EXPECT_EQ(m_receiver->seen.back().contentType, "text/x-tap");
    frameUntil(before + 2);
    EXPECT_TRUE(m_receiver->seen.back().downloadSucceed);
    EXPECT_EQ(readAll(m_cache + "/two.png"), "answer for two.png");
    EXPECT_EQ(tap.delivered_.size(), 3u) << "its own answers are delivered through it too";

    // Nothing kept reached the server.
    CCHttpClient::setTap(nullptr);
    get("/_dev/hits?path=/kept/one");
    EXPECT_EQ(m_receiver->seen.back().data, "0\n");
    get("/_dev/hits?path=/kept/two.png");
    EXPECT_EQ(m_receiver->seen.back().data, "0\n");
}

TEST_F(HttpClientTest, DestroyInstanceReleasesTheRequestsATapKeeps) {
    ScriptedTap tap;
    tap.holdBack = 1000;
    CCHttpClient::setTap(&tap);
    CCHttpRequest* kept = request(CCHttpRequest::kHttpGet, "/kept/never");
    CCHttpClient::getInstance()->send(kept);
    for (int frame = 0; frame < 3; ++frame)
        CCDirector::sharedDirector()->getScheduler()->update(1.0f / 60);
    EXPECT_EQ(kept->retainCount(), 2u);
    CCHttpClient::destroyInstance();
    CCHttpClient::setTap(nullptr);
    EXPECT_EQ(kept->retainCount(), 1u) << "released without its callbacks";
    EXPECT_TRUE(m_receiver->seen.empty());
    kept->release();
}
