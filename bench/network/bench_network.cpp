// The HTTP client's figures against the dev server on 127.0.0.1:
// - Client200: 200 small GETs through the client queue (network thread, one response
//   dispatched per frame, frames stepped back to back); time per request.
// - Curl200: the same 200 files fetched by libcurl on one handle in one process (connection
//   reuse), the baseline; the target is at most twice its time.
// - Dispatch: the main thread's cost of one dispatched response (response object, callback,
//   release); the target is at most 20 µs.
#include <benchmark/benchmark.h>

#include <curl/curl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "CCCommon.h"
#include "CCDirector.h"
#include "CCScheduler.h"
#include "DevServerProcess.h"
#include "HttpClient.h"

using namespace cocos2d;
using namespace cocos2d::extension;

namespace {

const int kFiles = 200;

struct Fixture {
    std::string root;
    std::unique_ptr<DevServerProcess> server;
    Fixture() {
        char tmpl[] = "/tmp/bm_bench_http_XXXXXX";
        root = mkdtemp(tmpl) ? tmpl : "/tmp/bm_bench_http";
        for (int i = 0; i < kFiles; ++i)
            std::ofstream(root + "/f" + std::to_string(i) + ".bin") << std::string(512, 'x');
        server.reset(new DevServerProcess(BM_BINARY_DIR, {"--http-root", root}));
        CCLogSetSink([](const std::string&) {});
    }
    ~Fixture() {
        server.reset();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::string url(int i) const { return server->httpBase() + "/f" + std::to_string(i) + ".bin"; }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

class Counter : public CCObject {
public:
    void onResponse(CCHttpClient*, CCHttpResponse* response) {
        ++count;
        bytes += response->getResponseDataSize();
    }
    int count = 0;
    long bytes = 0;
};

void Client200(benchmark::State& state) {
    Fixture& f = fixture();
    Counter* counter = new Counter();
    CCScheduler* scheduler = CCDirector::sharedDirector()->getScheduler();
    for (auto _ : state) {
        counter->count = 0;
        for (int i = 0; i < kFiles; ++i) {
            CCHttpRequest* r = new CCHttpRequest();
            r->setRequestType(CCHttpRequest::kHttpGet);
            r->setUrl(f.url(i).c_str());
            r->setResponseCallback(counter, httpresponse_selector(Counter::onResponse));
            CCHttpClient::getInstance()->send(r);
            r->release();
        }
        while (counter->count < kFiles) {
            scheduler->update(1.0f / 60);
            if (CCHttpClient::getInstance()->readyResponseCount() == 0)
                std::this_thread::yield();
        }
    }
    if (counter->bytes != static_cast<long>(state.iterations()) * kFiles * 512)
        state.SkipWithError("short bodies");
    counter->release();
    state.SetItemsProcessed(state.iterations() * kFiles);
}

size_t discard(char*, size_t size, size_t count, void* bytes) {
    *static_cast<long*>(bytes) += static_cast<long>(size * count);
    return size * count;
}

void Curl200(benchmark::State& state) {
    Fixture& f = fixture();
    CURL* curl = curl_easy_init();
    long bytes = 0;
    for (auto _ : state) {
        for (int i = 0; i < kFiles; ++i) {
            std::string u = f.url(i);
            curl_easy_setopt(curl, CURLOPT_URL, u.c_str());
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &bytes);
            curl_easy_perform(curl);
        }
    }
    curl_easy_cleanup(curl);
    if (bytes != static_cast<long>(state.iterations()) * kFiles * 512)
        state.SkipWithError("short bodies");
    state.SetItemsProcessed(state.iterations() * kFiles);
}

// Requests of the unknown type are answered on the network thread without a transfer, so the
// responses are ready; only the dispatch is timed.
void Dispatch(benchmark::State& state) {
    Counter* counter = new Counter();
    CCHttpClient* client = CCHttpClient::getInstance();
    const int batch = 256;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < batch; ++i) {
            CCHttpRequest* r = new CCHttpRequest();
            r->setUrl("http://127.0.0.1/none");
            r->setResponseCallback(counter, httpresponse_selector(Counter::onResponse));
            client->send(r);
            r->release();
        }
        while (client->readyResponseCount() < static_cast<size_t>(batch))
            std::this_thread::yield();
        state.ResumeTiming();
        for (int i = 0; i < batch; ++i)
            client->dispatchResponseCallbacks(0);
    }
    counter->release();
    state.SetItemsProcessed(state.iterations() * batch);
}

}  // namespace

BENCHMARK(Client200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Curl200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Dispatch)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
