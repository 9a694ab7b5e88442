/*
 * Watches folder trees with inotify and swaps changed Lua modules into a running Lua state.
 * Folders and module roots are registered first; after that each poll drains the pending events
 * into a set of changed paths, maps each path to module names and reloads the names already
 * present in package.loaded. The list of watches ties both halves together: an event carries just
 * a watch descriptor and a bare file name, so the full path can be rebuilt only from that list.
 */
#include "HotReload.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "CCCommon.h"
#include "CCLuaStack.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace brightmoor {

namespace {

// Runs with (name, searcher): finds and compiles the module through the client's own module
// searcher (search paths, ".luac" first, encrypted files deciphered), runs it, and merges the
// new fields into the table the old run left in package.loaded.
// Returns true, or false and the reason; a failing __HOT_RELOAD__ comes back as a second value.
const char* const kReloadChunk =
    "local name, search = ...\n"
    "local ok, found = pcall(search, name)\n"
    "if not ok then return false, tostring(found) end\n"
    "if type(found) == 'string' then return false, found end\n"
    "if type(found) ~= 'function' then return false, 'no file of the module on the search paths' "
    "end\n"
    "local old = package.loaded[name]\n"
    "local ran, result = pcall(found, name)\n"
    "if not ran then return false, tostring(result) end\n"
    "if result == nil then result = package.loaded[name] end\n"
    "if result == nil then result = true end\n"
    "if type(old) == 'table' and type(result) == 'table' and old ~= result then\n"
    "  for k, v in pairs(result) do old[k] = v end\n"
    "  result = old\n"
    "end\n"
    "package.loaded[name] = result\n"
    "local hook = rawget(_G, '__HOT_RELOAD__')\n"
    "if type(hook) == 'function' then\n"
    "  local hooked, why = pcall(hook, name, result)\n"
    "  if not hooked then return true, tostring(why) end\n"
    "end\n"
    "return true\n";

// The size test is strict, so a path that is nothing but ".lua" does not count.
bool isLuaFile(const std::string& path) {
    auto endsWith = [&](const char* ext) {
        size_t n = strlen(ext);
        return path.size() > n && path.compare(path.size() - n, n, ext) == 0;
    };
    return endsWith(".lua") || endsWith(".luac");
}

// The closing slash keeps prefix tests on folder borders: "a/src/" is no prefix of "a/src2/x.lua",
// while "a/src" would be. An empty string becomes "/".
std::string withSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

}  // namespace

// Nonblocking mode is what lets the loop in readEvents end instead of stalling a frame. If inotify
// fails, m_fd stays negative, and watch and poll then return at once.
HotReload::HotReload() : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), m_limitLogged(false) {
    if (m_fd < 0)
        cocos2d::CCLog("hot reload: inotify is not available (%s)", strerror(errno));
}

HotReload::~HotReload() {
    if (m_fd >= 0)
        close(m_fd);
}

bool HotReload::watch(const std::string& folder) {
    std::error_code ec;
    // The error_code overload makes a missing folder a plain false instead of an exception.
    if (m_fd < 0 || folder.empty() || !std::filesystem::is_directory(folder, ec)) {
        cocos2d::CCLog("hot reload: cannot watch '%s'", folder.c_str());
        return false;
    }
    addWatchTree(folder);
    return true;
}

void HotReload::addModuleRoot(const std::string& root) {
    std::string r = withSlash(root);
    // Compared with the slash added, so "src" and "src/" count as one root.
    if (std::find(m_roots.begin(), m_roots.end(), r) == m_roots.end())
        m_roots.push_back(r);
}

void HotReload::addWatch(const std::string& folder) {
    if (m_watches.size() >= kMaxWatchedFolders) {
        if (!m_limitLogged)
            cocos2d::CCLog("hot reload: more than %zu folders; '%s' and the rest are not watched",
                           kMaxWatchedFolders, folder.c_str());
        m_limitLogged = true;
        return;
    }
    // IN_CLOSE_WRITE comes once the writer has closed the file, so a half-written module is not
    // picked up; IN_MOVED_TO catches editors that save by renaming. IN_CREATE matters for new
    // subfolders.
    int wd = inotify_add_watch(m_fd, folder.c_str(),
                               IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_ONLYDIR);
    if (wd < 0) {
        cocos2d::CCLog("hot reload: cannot watch '%s' (%s)", folder.c_str(), strerror(errno));
        return;
    }
    // inotify returns the descriptor it already has when the same folder is added again, so a
    // known number means a known folder, and the first path stays.
    for (auto& w : m_watches) {
        if (w.first == wd)
            return;  // already watched (a folder reached twice)
    }
    m_watches.emplace_back(wd, folder);
}

void HotReload::addWatchTree(const std::string& folder) {
    namespace fs = std::filesystem;
    // Watching the top before listing it means a subfolder made in the meantime still raises an
    // event.
    addWatch(folder);
    std::error_code ec;
    // Symbolic links are not followed: a link to a parent would never end.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // is_directory looks through a link, hence the second test.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            addWatch(it->path().string());
        if (m_watches.size() >= kMaxWatchedFolders)
            break;
    }
}

void HotReload::readEvents(std::set<std::string>& changed) {
    alignas(struct inotify_event) char buffer[16384];
    for (;;) {
        ssize_t n = read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            return;  // EAGAIN: nothing more for now
        // One read can return several events of different lengths, each followed by its padded
        // name.
        for (char* p = buffer; p < buffer + n;) {
            auto* event = reinterpret_cast<struct inotify_event*>(p);
            // Advance before the checks below, or a skipped event would be parsed again forever.
            p += sizeof(struct inotify_event) + event->len;
            if (event->len == 0)
                continue;
            std::string folder;
            // Copies the folder out, because addWatchTree below can grow m_watches.
            for (auto& w : m_watches) {
                if (w.first == event->wd)
                    folder = w.second;
            }
            if (folder.empty())
                continue;
            std::string path = withSlash(folder) + event->name;
            // inotify does not descend into subfolders, so a folder that appears needs watches of
            // its own.
            if (event->mask & IN_ISDIR) {
                if (event->mask & (IN_CREATE | IN_MOVED_TO))
                    addWatchTree(path);
            } else if (event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) {
                if (isLuaFile(path))
                    changed.insert(path);
            }
        }
    }
}

std::vector<std::string> HotReload::moduleNamesFor(const std::string& path) const {
    std::vector<std::string> names;
    if (!isLuaFile(path))
        return names;
    // Cutting at the last ".lua" also removes the "c" of ".luac", so both forms give the same
    // stem.
    std::string stem = path.substr(0, path.rfind(".lua"));
    for (const std::string& root : m_roots) {
        // The stem must be longer than the root, which keeps the name from being empty. With roots
        // "/g/" and "/g/src/", the file "/g/src/app/title.lua" yields "src.app.title" and
        // "app.title"; poll finds out which of them is loaded.
        if (stem.size() <= root.size() || stem.compare(0, root.size(), root) != 0)
            continue;
        std::string name = stem.substr(root.size());
        std::replace(name.begin(), name.end(), '/', '.');
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    return names;
}

int HotReload::poll(lua_State* L) {
    if (m_fd < 0 || !L)
        return 0;
    // A set, so several writes to one file between two polls lead to one reload.
    std::set<std::string> changed;
    readEvents(changed);
    int reloaded = 0;
    std::set<std::string> done;
    for (const std::string& path : changed) {
        bool loaded = false;
        for (const std::string& name : moduleNamesFor(path)) {
            lua_getglobal(L, "package");
            lua_getfield(L, -1, "loaded");
            lua_getfield(L, -1, name.c_str());
            bool isLoaded = !lua_isnil(L, -1);
            lua_pop(L, 3);
            if (!isLoaded)
                continue;
            loaded = true;
            // A name is tried once per poll, even if it fails or if both its ".lua" and ".luac"
            // changed, because insert runs before the reload.
            if (done.insert(name).second && reloadModule(L, name))
                ++reloaded;
        }
        if (!loaded)
            cocos2d::CCLog("hot reload: %s changed; no loaded module comes from it", path.c_str());
    }
    return reloaded;
}

// Restores the stack to its height on entry on each path out, so poll can call it in a loop.
bool HotReload::reloadModule(lua_State* L, const std::string& name) {
    int top = lua_gettop(L);
    if (luaL_loadstring(L, kReloadChunk) != 0) {
        cocos2d::CCLog("hot reload: %s", lua_tostring(L, -1));
        lua_settop(L, top);
        return false;
    }
    lua_pushlstring(L, name.data(), name.size());
    lua_pushcfunction(L, scriptModuleLoader);
    bool replaced = false;
    // Asking for exactly two results pads a lone true with nil, so the status is at -2 and the
    // reason at -1 whatever the chunk returned.
    if (lua_pcall(L, 2, 2, 0) != 0) {
        cocos2d::CCLog("hot reload: %s kept the old version: %s", name.c_str(),
                       lua_tostring(L, -1));
    } else if (!lua_toboolean(L, -2)) {
        const char* why = lua_tostring(L, -1);
        cocos2d::CCLog("hot reload: %s kept the old version: %s", name.c_str(),
                       why ? why : "(no message)");
    } else {
        replaced = true;
        cocos2d::CCLog("hot reload: %s reloaded", name.c_str());
        // A string next to true comes from the failed hook; the module itself was replaced and
        // still counts.
        if (lua_isstring(L, -1))
            cocos2d::CCLog("hot reload: __HOT_RELOAD__ for %s failed: %s", name.c_str(),
                           lua_tostring(L, -1));
    }
    lua_settop(L, top);
    return replaced;
}

}  // namespace brightmoor
