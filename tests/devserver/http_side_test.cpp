// The dev server's HTTP side: a real server process serving a temporary folder, fetched with
// libcurl as the client does.
#include <gtest/gtest.h>

#include <curl/curl.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "DevServerProcess.h"

namespace fs = std::filesystem;

namespace {

// `code` tells whether the transfer itself worked and `status` what the server answered. They are
// separate because a reply can arrive with status 200 and still break off. `status` stays 0 if no
// answer came.
struct Reply {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
    std::string headers;
    double seconds = 0;
};

// libcurl takes any return value other than the number of bytes given as a failure and aborts the
// transfer. The data has no terminating zero, so the length must be passed on. It serves both
// bodies and headers, with the matching string as `target`.
size_t append(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

std::string inflateGzip(const std::string& in) {
    z_stream z{};
    // 31 is the full window of 15 bits plus 16, which tells zlib to accept only a gzip wrapper.
    // Plain zlib or raw deflate data is refused.
    if (inflateInit2(&z, 31) != Z_OK)
        return "(not gzip)";
    // The output is limited to 1 MiB. A larger result would not reach Z_STREAM_END in the single
    // inflate call and would be reported as "(not gzip)".
    std::string out(1 << 20, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    int rc = inflate(&z, Z_FINISH);
    out.resize(z.total_out);
    inflateEnd(&z);
    return rc == Z_STREAM_END ? out : "(not gzip)";
}

// One request to `base` + `path`; `setup` adjusts the handle (range, method, headers).
Reply fetchFrom(const std::string& base, const std::string& path, void (*setup)(CURL*) = nullptr) {
    // Each request has a handle of its own, so a range or method set for one does not carry over
    // to the next.
    Reply reply;
    CURL* curl = curl_easy_init();
    std::string url = base + path;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, append);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.headers);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    // Runs after the defaults, so `setup` can override any of them.
    if (setup)
        setup(curl);
    auto start = std::chrono::steady_clock::now();
    reply.code = curl_easy_perform(curl);
    reply.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The status is read from the handle, so this has to come before the cleanup.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_easy_cleanup(curl);
    return reply;
}

// One server and one folder serve all tests of the suite. The reset before each test clears hit
// counts and push records, so a test can expect exact counts whatever ran before it.
class DevServerHttp : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char tmpl[] = "/tmp/bm_devserver_http_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        s_root = tmpl;
        fs::create_directories(s_root + "/www/img");
        std::string binary;
        // Since 7919 is odd, the low byte runs through all 256 values before repeating: 0, 239,
        // 222 and so on. The file thus holds zeros and non-text bytes, and a range that is off by
        // one byte does not match.
        for (int i = 0; i < 10000; ++i)
            binary += static_cast<char>((i * 7919) & 0xff);
        // The unnamed streams close at the end of their statements, so the contents are on disk
        // before the server starts.
        std::ofstream(s_root + "/www/img/a.bin", std::ios::binary) << binary;
        std::ofstream(s_root + "/www/notes.txt") << std::string(5000, 'n');
        std::ofstream(s_root + "/secret.txt") << "secret";
        // A link inside the served folder whose target lies outside it, for the /leak.txt case.
        fs::create_symlink(s_root + "/secret.txt", s_root + "/www/leak.txt");
        s_binary = new std::string(binary);
        s_server = new DevServerProcess(BM_BINARY_DIR, {"--http-root", s_root + "/www"});
    }
    static void TearDownTestSuite() {
        // The server goes first, so it no longer runs when its folder is removed. The error code
        // keeps remove_all from throwing on a failure.
        delete s_server;
        delete s_binary;
        std::error_code ec;
        fs::remove_all(s_root, ec);
    }
    void SetUp() override {
        ASSERT_GT(s_server->httpPort(), 0);
        ASSERT_EQ(fetch("/_dev/reset").status, 200);
    }

    static Reply fetch(const std::string& path, void (*setup)(CURL*) = nullptr) {
        return fetchFrom(s_server->httpBase(), path, setup);
    }

    static std::string s_root;
    static std::string* s_binary;
    static DevServerProcess* s_server;
};

std::string DevServerHttp::s_root;
std::string* DevServerHttp::s_binary = nullptr;
DevServerProcess* DevServerHttp::s_server = nullptr;

TEST_F(DevServerHttp, ServesBothPortsFromOneProcess) {
    EXPECT_GT(s_server->port(), 0);
    EXPECT_NE(s_server->port(), s_server->httpPort());
}

TEST_F(DevServerHttp, ServesTheFolderWithHeadRangesAndGzip) {
    Reply whole = fetch("/img/a.bin");
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body, *s_binary);

    Reply head = fetch("/img/a.bin", [](CURL* c) { curl_easy_setopt(c, CURLOPT_NOBODY, 1L); });
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.body.empty());
    // A HEAD reply has no body but must still announce the full size.
    EXPECT_NE(head.headers.find("Content-Length: 10000"), std::string::npos) << head.headers;

    Reply range =
        fetch("/img/a.bin", [](CURL* c) { curl_easy_setopt(c, CURLOPT_RANGE, "100-199"); });
    EXPECT_EQ(range.status, 206);
    // Both ends of the range count, so 100-199 is 100 bytes starting at offset 100.
    EXPECT_EQ(range.body, s_binary->substr(100, 100));
    EXPECT_NE(range.headers.find("Content-Range: bytes 100-199/10000"), std::string::npos);

    // The game inflates gzip bodies itself: ?gzip=1 sends the file gzipped as the payload.
    Reply packed = fetch("/img/a.bin?gzip=1");
    EXPECT_EQ(packed.status, 200);
    // This request does not ask curl to decode anything, so the gzip data arrives as it is and has
    // to be inflated here.
    EXPECT_EQ(inflateGzip(packed.body), *s_binary);

    // A client that accepts gzip gets text compressed on the wire; curl decodes it.
    Reply text =
        fetch("/notes.txt", [](CURL* c) { curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "gzip"); });
    EXPECT_EQ(text.body, std::string(5000, 'n'));
    // The decoded body would be the same without compression; only the header proves that it was
    // used.
    EXPECT_NE(text.headers.find("Content-Encoding: gzip"), std::string::npos) << text.headers;
}

TEST_F(DevServerHttp, PathsOutsideTheFolderAreNotFound) {
    for (const char* path :
         {"/missing.png", "/leak.txt", "/../secret.txt", "/%2e%2e/secret.txt", "/img", "/"}) {
        Reply r = fetch(path);
        EXPECT_EQ(r.status, 404) << path;
        // Some of these paths contain the word themselves, so an error page that repeats the path
        // fails here just like one that leaks the file.
        EXPECT_EQ(r.body.find("secret"), std::string::npos) << path;
    }
}

TEST_F(DevServerHttp, FaultSwitchesAnswerWithAnErrorDelayOrCut) {
    ASSERT_EQ(fetch("/_dev/fault?path=/img/a.bin&status=503").status, 200);
    Reply failed = fetch("/img/a.bin");
    EXPECT_EQ(failed.status, 503);
    EXPECT_EQ(failed.body, "error 503\n");

    // A new switch replaces the earlier one for the path: the 503 set above is gone and the file
    // comes back with status 200, only later.
    ASSERT_EQ(fetch("/_dev/fault?path=/img/a.bin&delay=300").status, 200);
    Reply late = fetch("/img/a.bin");
    EXPECT_EQ(late.status, 200);
    // The delay is in milliseconds, so 300 is 0.3 s. It is only a lower bound, as the transfer
    // adds its own time.
    EXPECT_GE(late.seconds, 0.3);

    ASSERT_EQ(fetch("/_dev/fault?path=/img/a.bin&cut=1").status, 200);
    Reply cut = fetch("/img/a.bin");
    // The reply announces more than it delivers. curl reports the early end as a partial file, and
    // the 5000 bytes that did arrive, half of the file, are kept.
    EXPECT_EQ(cut.code, CURLE_PARTIAL_FILE);
    EXPECT_EQ(cut.body, s_binary->substr(0, 5000));

    ASSERT_EQ(fetch("/_dev/fault?path=/img/a.bin").status, 200) << "no switch clears the path";
    EXPECT_EQ(fetch("/img/a.bin").body, *s_binary);
    EXPECT_EQ(fetch("/_dev/fault?status=500").status, 400) << "a path is needed";
}

TEST_F(DevServerHttp, PushEndpointRecordsAndShowsRegistrations) {
    Reply r = fetch("/Push/setDeviceCode/platform/2/device_code/0a1b2c3d/");
    EXPECT_EQ(r.status, 200);
    // An empty device code is refused and leaves no record: the list below holds just the one
    // valid registration.
    EXPECT_EQ(fetch("/Push/setDeviceCode/platform/2/device_code//").status, 400);
    EXPECT_EQ(fetch("/_dev/push").body, "platform=2 device_code=0a1b2c3d\n");
    EXPECT_EQ(fetch("/_dev/hits?path=/Push/setDeviceCode/platform/2/device_code/0a1b2c3d/").body,
              "1\n");

    fetch("/img/a.bin");
    fetch("/img/a.bin", [](CURL* c) { curl_easy_setopt(c, CURLOPT_NOBODY, 1L); });
    // GET and HEAD both count as hits, hence 2.
    EXPECT_EQ(fetch("/_dev/hits?path=/img/a.bin").body, "2\n");
    fetch("/_dev/reset");
    EXPECT_EQ(fetch("/_dev/push").body, "");
    EXPECT_EQ(fetch("/_dev/hits?path=/img/a.bin").body, "0\n");
}

}  // namespace

// --updates: the archives and the version file are built at start from the version folders,
// point at the port the server bound, and go away with the server.
TEST(DevServerUpdates, ServesTheUpdatesOfAFolderAtItsOwnPort) {
    char tmpl[] = "/tmp/bm_devserver_updates_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string root = tmpl;
    // Compared as text, 1.0.10 would come before 1.0.2. These two names make the order check below
    // tell numeric from textual sorting.
    fs::create_directories(root + "/src/1.0.10/b");
    fs::create_directories(root + "/src/1.0.2");
    fs::create_directories(root + "/tmp");
    std::ofstream(root + "/src/1.0.10/b/c.txt") << "ten";
    std::ofstream(root + "/src/1.0.2/a.txt") << "two";
    const char* oldTmp = std::getenv("TMPDIR");
    // Copied at once, because the pointer from getenv may not survive the setenv below.
    std::string savedTmp = oldTmp ? oldTmp : "";
    // Set before the server starts, since a child process gets its environment at launch. With a
    // temporary folder of its own, the test can see what the server leaves there.
    setenv("TMPDIR", (root + "/tmp").c_str(), 1);
    {
        // The inner block ends this server before the check that its temporary files are gone.
        DevServerProcess server(BM_BINARY_DIR, {"--updates", root + "/src"});
        ASSERT_GT(server.httpPort(), 0);
        Reply version = fetchFrom(server.httpBase(), "/update/version.json");
        EXPECT_EQ(version.status, 200);
        std::string two = "\"resourceFileUrl\": \"" + server.httpBase() + "/update/1.0.2.zip\"";
        std::string ten = "\"resourceFileUrl\": \"" + server.httpBase() + "/update/1.0.10.zip\"";
        // Both texts must be found before their positions are compared, since npos is the largest
        // value and would upset the comparison.
        ASSERT_NE(version.body.find(two), std::string::npos) << version.body;
        ASSERT_NE(version.body.find(ten), std::string::npos) << version.body;
        EXPECT_LT(version.body.find(two), version.body.find(ten)) << "numeric version order";

        Reply head = fetchFrom(server.httpBase(), "/update/1.0.10.zip",
                               [](CURL* c) { curl_easy_setopt(c, CURLOPT_RANGE, "0-3"); });
        EXPECT_EQ(head.status, 206);
        // A zip archive with entries begins with these four bytes, and the range 0-3 fetches
        // exactly them.
        EXPECT_EQ(head.body, std::string("PK\3\4", 4));
        EXPECT_EQ(fetchFrom(server.httpBase(), "/update/1.0.3.zip").status, 404);
        EXPECT_FALSE(fs::is_empty(root + "/tmp")) << "built into a folder of its own";
    }
    EXPECT_TRUE(fs::is_empty(root + "/tmp")) << "removed when the server ends";

    // A source folder that cannot be read: the server does not come up.
    DevServerProcess broken(BM_BINARY_DIR, {"--updates", root + "/no-such-folder"});
    // The object is still created when the server fails to start; a port of 0 is the sign of it.
    // TMPDIR still points into the test folder here and is restored only afterwards.
    EXPECT_EQ(broken.httpPort(), 0);
    if (savedTmp.empty())
        unsetenv("TMPDIR");
    else
        setenv("TMPDIR", savedTmp.c_str(), 1);
    std::error_code ec;
    fs::remove_all(root, ec);
}

// A stop that comes just after the start (SIGTERM as soon as the ports are printed) ends the
// process: the HTTP side's listening thread is not left waiting in accept.
TEST(DevServerLife, ATermRightAfterTheStartEndsIt) {
    // Whether the stop meets the listening thread at a bad moment depends on timing, so the start
    // and stop are repeated 40 times to give a hang a chance to show.
    for (int round = 0; round < 40; ++round) {
        DevServerProcess server(BM_BINARY_DIR);
        ASSERT_GT(server.httpPort(), 0);
        ASSERT_TRUE(server.stopWithin(10000)) << "round " << round;
    }
}
