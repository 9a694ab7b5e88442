/*
 * Runs an httplib server in which a request first passes a hook that counts it and applies the
 * delay or error status stored for its path, and then goes to the first matching route. Requests
 * under /_dev/ skip that hook, and some of their routes write the state it works with. Faults, hit
 * counts and push lines are shared between the server's threads under m_mutex. Extra routes must
 * be added before bind(), which appends the catch-all folder route; start() then listens on a
 * separate thread, and stop() breaks off pending delays and joins it.
 */
#include "http.h"

#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CCPathGuard.h"
#include "log.h"

namespace devserver {

namespace {

// Only the end of the name counts, and case matters: "a.tar.gz" gives application/gzip, while
// "A.PNG" falls through to application/octet-stream.
const char* contentTypeFor(const std::string& name) {
    static const std::pair<const char*, const char*> types[] = {
        {".png", "image/png"},         {".jpg", "image/jpeg"},      {".jpeg", "image/jpeg"},
        {".plist", "application/xml"}, {".xml", "application/xml"}, {".json", "application/json"},
        {".txt", "text/plain"},        {".lua", "text/plain"},      {".html", "text/html"},
        {".zip", "application/zip"},   {".gz", "application/gzip"},
    };
    for (const auto& t : types) {
        size_t n = std::strlen(t.first);
        // The size test must come first: for a shorter name the unsigned subtraction would wrap
        // and compare would throw. For "a.json", n is 5 and the comparison starts at index 1.
        if (name.size() >= n && name.compare(name.size() - n, n, t.first) == 0)
            return t.second;
    }
    return "application/octet-stream";
}

bool readWhole(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    *out = s.str();
    return true;
}

std::string gzip(const std::string& data) {
    z_stream z{};
    // Window bits of 31 are 15, the largest window, plus 16, which makes zlib write a gzip header
    // and trailer instead of its own.
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::string();
    // deflateBound gives the worst-case size, so the single deflate call below can finish in one
    // go. Any result but Z_STREAM_END counts as a failure and yields an empty string.
    std::string out(deflateBound(&z, data.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END ? out : std::string();
}

// A missing parameter and text without a leading number both give 0, which the fault switches take
// as "off".
int intParam(const httplib::Request& req, const char* name) {
    if (!req.has_param(name))
        return 0;
    return std::atoi(req.get_param_value(name).c_str());
}

// Device codes are shown and listed as they came, with anything but printable ASCII escaped.
std::string printable(const std::string& s) {
    std::string out;
    // The loop variable is unsigned so that a byte such as 0xe9 prints as \xe9 and is not
    // sign-extended. A newline becomes \x0a, which keeps one registration on one line in the log
    // and the push list.
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace

HttpService::HttpService(std::string root) : m_root(std::move(root)) {
    m_server.set_keep_alive_max_count(10000);
    // Headers and body go out as separate writes: without this every reply waits for the
    // client's delayed acknowledgement (about 40 ms on Linux).
    m_server.set_tcp_nodelay(true);
    m_server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        // The control routes are exempt, so a fault cannot block the request that clears it, and
        // they leave the hit counts alone.
        if (req.path.compare(0, 6, "/_dev/") == 0)
            return httplib::Server::HandlerResponse::Unhandled;
        // The fault is copied out and the lock released before the sleep; otherwise one delayed
        // path would hold up the other requests that need the lock.
        Fault fault;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_hits[req.path];
            auto it = m_faults.find(req.path);
            if (it != m_faults.end())
                fault = it->second;
        }
        logVerbose("http %s %s", req.method.c_str(), req.path.c_str());
        // Delay and status combine: delayMs 200 with status 500 waits 200 ms and then answers 500.
        // With a delay alone the request goes on to its route. The cut switch is left to the
        // folder route.
        if (fault.delayMs > 0 && !sleepUnlessStopped(fault.delayMs)) {
            res.status = 503;
            return httplib::Server::HandlerResponse::Handled;
        }
        if (fault.status > 0) {
            res.status = fault.status;
            res.set_content("error " + std::to_string(fault.status) + "\n", "text/plain");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    addControlRoutes();
    addPushRoute();
}

// Destroying a std::thread that is still joinable would end the process, so it is joined here.
// After an earlier stop() there is nothing left to join.
HttpService::~HttpService() {
    stop();
}

bool HttpService::bind(const std::string& host, int port) {
    addFolderRoute("/", m_root);  // last: every route added before wins over it
    if (port == 0)
        m_port = m_server.bind_to_any_port(host.c_str());
    else
        m_port = m_server.bind_to_port(host.c_str(), port) ? port : -1;
    return m_port > 0;
}

void HttpService::start() {
    m_thread = std::thread([this] {
        m_server.listen_after_bind();
        m_listenEnded = true;
    });
}

// httplib's stop only shuts a server down once it listens: a stop that came first (a SIGTERM
// just after start) would leave the thread in accept for ever, and the process with it. So
// the stop waits until the thread listens or has given up.
void HttpService::stop() {
    // Set first, so that handlers in sleepUnlessStopped give up within about 10 ms and the join
    // below does not wait out their delays.
    m_stopping = true;
    while (m_thread.joinable() && !m_server.is_running() && !m_listenEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_server.stop();
    if (m_thread.joinable())
        m_thread.join();
}

bool HttpService::sleepUnlessStopped(int milliseconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < until) {
        if (m_stopping)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

Fault HttpService::faultFor(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_faults.find(path);
    return it == m_faults.end() ? Fault() : it->second;
}

void HttpService::addControlRoutes() {
    auto setFault = [this](const httplib::Request& req, httplib::Response& res) {
        std::string path = req.get_param_value("path");
        if (path.empty() || path[0] != '/') {
            res.status = 400;
            res.set_content("path=/... is needed\n", "text/plain");
            return;
        }
        // A call replaces the whole entry: setting status=500 and later only delay=200 leaves the
        // status at 0. A call with all three zero or absent removes the entry.
        Fault fault;
        fault.status = intParam(req, "status");
        fault.delayMs = intParam(req, "delay");
        fault.cut = intParam(req, "cut") != 0;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (fault.status == 0 && fault.delayMs == 0 && !fault.cut)
            m_faults.erase(path);
        else
            m_faults[path] = fault;
        res.set_content("ok\n", "text/plain");
    };
    m_server.Get("/_dev/fault", setFault);
    m_server.Post("/_dev/fault", setFault);

    auto reset = [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_faults.clear();
        m_hits.clear();
        m_pushes.clear();
        res.set_content("ok\n", "text/plain");
    };
    m_server.Get("/_dev/reset", reset);
    m_server.Post("/_dev/reset", reset);

    m_server.Get("/_dev/hits", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_hits.find(req.get_param_value("path"));
        res.set_content(std::to_string(it == m_hits.end() ? 0 : it->second) + "\n", "text/plain");
    });

    // What the request looked like: the method, the header lines, an empty line, the body.
    auto echo = [](const httplib::Request& req, httplib::Response& res) {
        std::string out = req.method + "\n";
        for (const auto& h : req.headers)
            out += h.first + ": " + h.second + "\n";
        out += "\n" + req.body;
        res.set_content(out, "text/plain");
    };
    m_server.Get("/_dev/echo", echo);
    m_server.Post("/_dev/echo", echo);
    m_server.Put("/_dev/echo", echo);
    m_server.Delete("/_dev/echo", echo);

    m_server.Get("/_dev/redirect", [](const httplib::Request& req, httplib::Response& res) {
        res.set_redirect(req.get_param_value("to"), 302);
    });

    m_server.Get("/_dev/push", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::string out;
        for (const std::string& line : m_pushes)
            out += line + "\n";
        res.set_content(out, "text/plain");
    });
}

// The game's push-registration service: one GET per device token.
void HttpService::addPushRoute() {
    // The device code may match as empty so that the handler can answer 400; otherwise such a
    // request would fall through to the folder route. The trailing slash is required.
    m_server.Get(R"(/Push/setDeviceCode/platform/([^/]+)/device_code/([^/]*)/)",
                 [this](const httplib::Request& req, httplib::Response& res) {
                     std::string platform = printable(req.matches[1]);
                     std::string code = printable(req.matches[2]);
                     if (code.empty()) {
                         res.status = 400;
                         res.set_content("{\"status\":\"no device code\"}", "application/json");
                         return;
                     }
                     std::string line = "platform=" + platform + " device_code=" + code;
                     {
                         std::lock_guard<std::mutex> lock(m_mutex);
                         m_pushes.push_back(line);
                     }
                     logNote("push registration: %s", line.c_str());
                     res.set_content("{\"status\":\"ok\"}", "application/json");
                 });
}

void HttpService::serveFolder(const std::string& prefix, const std::string& root) {
    addFolderRoute(prefix, root);
}

void HttpService::addFolderRoute(const std::string& prefix, const std::string& root) {
    // The prefix becomes part of a regular expression, and what follows it is captured as the name
    // below root. root is captured by copy because the handler outlives this call.
    m_server.Get(prefix + "(.*)", [this, root](const httplib::Request& req,
                                               httplib::Response& res) {
        std::string name = req.matches[1];
        std::string path;
        std::error_code ec;
        std::string content;
        // join() fills path, so it has to run first. With ec, a failed lookup gives false instead
        // of an exception, and a directory ends in the 404 too.
        if (!cocos2d::CCPathGuard::join(root, name, &path) ||
            !std::filesystem::is_regular_file(path, ec) || !readWhole(path, &content)) {
            res.status = 404;
            res.set_content("not found\n", "text/plain");
            return;
        }
        std::string type = contentTypeFor(name);
        // The compressed bytes are themselves the content, sent as application/gzip. "gzip=0"
        // gives the same answer as no parameter.
        if (req.has_param("gzip") && req.get_param_value("gzip") != "0") {
            content = gzip(content);
            type = "application/gzip";
        }
        if (faultFor(req.path).cut) {
            // httplib calls the provider after this handler has returned, so the body lives in a
            // shared_ptr that the lambda holds.
            auto body = std::make_shared<std::string>(std::move(content));
            res.set_content_provider(body->size(), type,
                                     [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                         // The headers announce the full size but only half
                                         // follows: of 1001 bytes, 500 are sent. Returning false
                                         // makes httplib give up the transfer.
                                         sink.write(body->data() + offset, length / 2);
                                         return false;  // the connection ends here
                                     });
            return;
        }
        res.set_content(content, type);
    });
}

}  // namespace devserver
