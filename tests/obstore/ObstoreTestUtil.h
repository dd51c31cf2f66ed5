// Helpers of the storage tests: a fresh folder per test, whole-file reads and
// the outside tools that check our files.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "rtools/String.h"

class TempDir {
public:
    TempDir() {
        char templ[] = "/tmp/obstore-test-XXXXXX";
        if (mkdtemp(templ)) path_ = templ;
    }
    ~TempDir() {
        if (!path_.empty()) {
            chmod(path_.c_str(), 0755);
            std::string cmd = "rm -rf '" + path_ + "'";
            (void)!std::system(cmd.c_str());
        }
    }
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    String Name(const std::string& name) const { return String::FromUtf8(File(name)); }
    // The names in the folder, hidden ones included.
    std::vector<std::string> List() const {
        std::vector<std::string> names;
        if (DIR* d = opendir(path_.c_str())) {
            while (dirent* e = readdir(d)) {
                std::string n = e->d_name;
                if (n != "." && n != "..") names.push_back(n);
            }
            closedir(d);
        }
        return names;
    }

private:
    std::string path_;
};

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Runs a shell command; answers its standard output, ok tells whether it
// ended with status 0.
inline std::string RunCommand(const std::string& cmd, bool& ok) {
    std::string out;
    ok = false;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
    ok = pclose(p) == 0;
    return out;
}

// A python interpreter that has olefile, or empty. The system's python comes
// first: a python of the user's own may lack the Debian package.
inline std::string PythonWithOlefile() {
    for (const char* py : {"/usr/bin/python3", "python3"}) {
        bool ok = false;
        RunCommand(std::string(py) + " -c 'import olefile' 2>/dev/null", ok);
        if (ok) return py;
    }
    return std::string();
}

inline bool HaveCommand(const std::string& name) {
    bool ok = false;
    RunCommand("command -v " + name + " >/dev/null 2>&1", ok);
    return ok;
}
