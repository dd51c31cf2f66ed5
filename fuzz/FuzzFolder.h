// A private temporary folder of one fuzz target's process, removed with
// everything in it when the process ends (libFuzzer ends by exit()).
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>

#include <dirent.h>
#include <unistd.h>

class FuzzFolder {
public:
    explicit FuzzFolder(const char* prefix) {
        std::string templ = std::string("/tmp/") + prefix + "-XXXXXX";
        if (::mkdtemp(templ.data())) path_ = templ;
    }
    ~FuzzFolder() {
        if (path_.empty()) return;
        if (DIR* dir = ::opendir(path_.c_str())) {
            while (dirent* e = ::readdir(dir))
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                    ::unlink((path_ + "/" + e->d_name).c_str());
            ::closedir(dir);
        }
        ::rmdir(path_.c_str());
    }
    FuzzFolder(const FuzzFolder&) = delete;
    FuzzFolder& operator=(const FuzzFolder&) = delete;
    // Empty when no folder could be made.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};
