// Hot reload for desktop runs (--watch): the Lua files under the watched folders (the bundle,
// the data directory, a --scripts folder) are watched with inotify; when a file of a loaded
// module is written, the module is compiled and run again on the next frame.
//
// - The new module's fields are copied into the table the old run returned, so every
//   `local m = require "name"` made before sees the new functions; fields the new run does not
//   set (state the module keeps, such as a current scene) stay as they were.
// - A module that fails to compile, or raises while it runs, is reported on the log
//   ("hot reload: NAME kept the old version: WHY") and the old one keeps running.
// - After a module was reloaded, the global function __HOT_RELOAD__(name, module) is called
//   when the game defines one: the place to rebuild the running scene from the new code.
// - A written file that belongs to no loaded module is only logged.
#ifndef __BRIGHTMOOR_HOT_RELOAD_H__
#define __BRIGHTMOOR_HOT_RELOAD_H__

#include <set>
#include <string>
#include <vector>

struct lua_State;

namespace brightmoor {

class HotReload {
public:
    // Most folders one watcher follows (a download cache can hold many).
    static const size_t kMaxWatchedFolders = 4096;

    HotReload();
    ~HotReload();
    HotReload(const HotReload&) = delete;
    HotReload& operator=(const HotReload&) = delete;

    // Watches `folder` and every folder below it (folders made later too). `roots` are the
    // folders module names are taken relative to (the search paths), longest match first.
    // False when inotify or the folder is unavailable (logged).
    bool watch(const std::string& folder);
    void addModuleRoot(const std::string& root);

    // Reads what changed since the last call and reloads the loaded modules among it.
    // Never blocks. Returns the number of modules reloaded.
    int poll(lua_State* L);

    // The module names a file could be loaded by, one per module root holding it
    // ("app/title.lua" under a root -> "app.title"); empty for a file that is no Lua file.
    std::vector<std::string> moduleNamesFor(const std::string& path) const;

    // Compiles and runs module `name` again (see above). True when it was replaced.
    static bool reloadModule(lua_State* L, const std::string& name);

private:
    void addWatchTree(const std::string& folder);
    void addWatch(const std::string& folder);
    void readEvents(std::set<std::string>& changed);

    int m_fd;
    std::vector<std::pair<int, std::string>> m_watches;  // watch descriptor, folder
    std::vector<std::string> m_roots;
    bool m_limitLogged;
};

}  // namespace brightmoor

#endif
