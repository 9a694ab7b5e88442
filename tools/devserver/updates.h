// The update service's one command: a folder with one subfolder per resource version (named
// "1.0.1", "1.0.2" …, each holding the files that update brings) becomes, in an output folder,
// one zip archive per version ("<version>.zip", its directories listed before their files) and
// the version file "version.json" that lists them in version order. The HTTP side then serves
// the output folder as files, with byte ranges and the fault switches.
#ifndef BM_DEVSERVER_UPDATES_H
#define BM_DEVSERVER_UPDATES_H

#include <string>

namespace devserver {

struct UpdateBuild {
    std::string source;  // the folder of version folders
    std::string output;  // where the archives and version.json go (created)
    std::string
        baseUrl;  // the URL the output folder is served at, e.g. http://127.0.0.1:8765/update
    std::string bundleVersion;  // the application version each update requires
};

// False with `error` set when the source cannot be read or an archive cannot be written.
bool buildUpdates(const UpdateBuild& build, std::string* error);

}  // namespace devserver

#endif
