// The recording file's HTTP entries: what the recorder writes of a request and its response,
// read back by the replay's reader, and what it leaves out (a URL's password, cookies).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "HttpClient.h"
#include "SessionRecording.h"

using namespace brightmoor;
using cocos2d::extension::CCHttpDelivery;
using cocos2d::extension::CCHttpRequest;

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class RecordingFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/bm_recording_XXXXXX";
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        m_path = name;
    }
    void TearDown() override { unlink(m_path.c_str()); }
    std::string m_path;
};

TEST(RecordingText, EscapesRoundTrip) {
    const char* const texts[] = {"",
                                 "-",
                                 "http://127.0.0.1:8765/icons/lantern.png?size=2&x=%41",
                                 "two words\tand\na line",
                                 "\x01\x7f\xff bytes",
                                 "100%"};
    for (const char* t : texts) {
        std::string text = t;
        std::string field = escapeText(text);
        EXPECT_EQ(field.find_first_of(" \t\r\n"), std::string::npos) << field;
        EXPECT_FALSE(field.empty());
        std::string back;
        ASSERT_TRUE(unescapeText(field, back)) << field;
        EXPECT_EQ(back, text);
    }
    std::string out;
    for (const char* broken : {"%", "%4", "%zz", "a%g1"})
        EXPECT_FALSE(unescapeText(broken, out)) << broken;
}

TEST(RecordingText, UrlPasswordsAreNotKept) {
    struct Case {
        const char* url;
        const char* kept;
    } cases[] = {
        {"http://host/a", "http://host/a"},
        {"http://user:secret@host:80/a", "http://user:***@host:80/a"},
        {"https://user@host/a", "https://user@host/a"},                      // no password
        {"http://host/a?mail=me@there:1", "http://host/a?mail=me@there:1"},  // not the user part
        {"http://u:p@ss@host/a", "http://u:***@host/a"},
        {"not a url", "not a url"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(recordableUrl(c.url), c.kept) << c.url;
}

TEST(RecordingText, CookiesAreNotKept) {
    std::string header =
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nSet-Cookie: session=abc\r\n"
        "set-cookie2 : other=def\r\nX-Cookie-Count: 2\r\n\r\n";
    EXPECT_EQ(recordableHeaders(header),
              "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nX-Cookie-Count: 2\r\n\r\n");
}

// What the recorder writes is what the replay reads back: request, response, progress and
// the request left pending, with the password and the cookie nowhere in the file.
TEST_F(RecordingFileTest, HttpEntriesRoundTrip) {
    CCHttpRequest* answered = new CCHttpRequest();
    answered->setRequestType(CCHttpRequest::kHttpDownload);
    answered->setUrl("http://player:moorlight@127.0.0.1:8765/figures/a b.png");
    CCHttpRequest* waiting = new CCHttpRequest();
    waiting->setUrl("http://127.0.0.1:8765/slow");
    {
        SessionRecorder recorder;
        ASSERT_TRUE(recorder.open(m_path, 320, 200));
        EXPECT_FALSE(recorder.requested(answered)) << "the network answers a recorded session";
        EXPECT_FALSE(recorder.requested(waiting));
        recorder.progressed(answered, 10, 40);
        CCHttpDelivery delivery;
        delivery.succeed = true;
        delivery.code = 200;
        delivery.error = "";
        std::string body("\x89PNG\0\x01", 6);
        delivery.body.assign(body.begin(), body.end());
        std::string header = "HTTP/1.1 200 OK\r\nSet-Cookie: sid=c00kie\r\nETag: 7\r\n\r\n";
        delivery.header.assign(header.begin(), header.end());
        recorder.delivered(answered, delivery);
        recorder.finish();
    }
    std::string file = readAll(m_path);
    EXPECT_EQ(file.find("moorlight"), std::string::npos) << file;
    EXPECT_EQ(file.find("c00kie"), std::string::npos) << file;

    Recording recording;
    std::string error;
    ASSERT_TRUE(readRecording(m_path, recording, error)) << error;
    EXPECT_EQ(recording.version, 2);
    EXPECT_EQ(recording.windowWidth, 320);
    ASSERT_EQ(recording.frames.count(1), 1u);
    const std::deque<RecordedHttp>& entries = recording.frames[1].http;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].what, "request");
    EXPECT_EQ(entries[0].type, static_cast<int>(CCHttpRequest::kHttpDownload));
    EXPECT_EQ(entries[0].url, "http://player:***@127.0.0.1:8765/figures/a b.png");
    EXPECT_EQ(entries[1].url, "http://127.0.0.1:8765/slow");
    EXPECT_EQ(entries[2].what, "progress");
    EXPECT_EQ(entries[2].received, 10);
    EXPECT_EQ(entries[2].expected, 40);
    ASSERT_EQ(recording.responses.count(entries[0].id), 1u);
    const RecordedHttp& response = recording.responses[entries[0].id];
    EXPECT_TRUE(response.succeed);
    EXPECT_EQ(response.code, 200);
    EXPECT_EQ(response.body, std::string("\x89PNG\0\x01", 6));
    EXPECT_EQ(response.header, "HTTP/1.1 200 OK\r\nETag: 7\r\n\r\n");
    EXPECT_EQ(recording.pending.count(entries[1].id), 1u) << "unanswered at the end";
    EXPECT_EQ(recording.responses.count(entries[1].id), 0u);
    answered->release();
    waiting->release();
}

// A script may send one request object again before its first answer came: each send is an
// exchange of its own, recorded and replayed in the order they were sent.
TEST_F(RecordingFileTest, OneRequestSentTwiceIsTwoExchanges) {
    CCHttpRequest* again = new CCHttpRequest();
    again->setUrl("http://127.0.0.1:8765/retry");
    auto deliver = [](const std::string& body) {
        CCHttpDelivery delivery;
        delivery.succeed = true;
        delivery.code = 200;
        delivery.body.assign(body.begin(), body.end());
        return delivery;
    };
    {
        SessionRecorder recorder;
        ASSERT_TRUE(recorder.open(m_path, 320, 200));
        recorder.requested(again);
        recorder.requested(again);
        recorder.delivered(again, deliver("first"));
        recorder.delivered(again, deliver("second"));
        recorder.finish();
    }
    Recording recording;
    std::string error;
    ASSERT_TRUE(readRecording(m_path, recording, error)) << error;
    const std::deque<RecordedHttp>& entries = recording.frames[1].http;
    ASSERT_EQ(entries.size(), 2u) << "two requests, no made-up third";
    long first = entries[0].id, second = entries[1].id;
    EXPECT_NE(first, second);
    EXPECT_EQ(recording.responses[first].body, "first");
    EXPECT_EQ(recording.responses[second].body, "second");
    EXPECT_TRUE(recording.pending.empty());

    SessionReplayer replayer(recording);
    replayer.beforeFrame(1);
    EXPECT_TRUE(replayer.requested(again));
    EXPECT_TRUE(replayer.requested(again));
    CCHttpDelivery out;
    ASSERT_TRUE(replayer.answer(again, &out));
    EXPECT_EQ(std::string(out.body.begin(), out.body.end()), "first");
    ASSERT_TRUE(replayer.answer(again, &out));
    EXPECT_EQ(std::string(out.body.begin(), out.body.end()), "second");
    replayer.afterFrame(1);
    EXPECT_EQ(replayer.divergences(), 0);
    again->release();
}

}  // namespace
