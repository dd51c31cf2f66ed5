// Writes the seed files of one fuzz target: <folder>/seed-N, one per record.
// Used by the make_<target>_seeds programs beside it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "rtools/ObStream.h"

inline std::vector<uint8_t> SeedBytes(MemoryStream& stream) {
    const uint8_t* data = stream.GetData();
    return data ? std::vector<uint8_t>(data, data + stream.GetEndOfData()) : std::vector<uint8_t>();
}

// Answers the program's exit code: 0 when every seed was written. A seed
// maker that shares its folder with fuzz_seed_generator names its files
// with another prefix.
inline int WriteSeeds(const std::string& folder, const std::vector<std::vector<uint8_t>>& seeds,
                      const char* prefix = "seed-") {
    mkdir(folder.c_str(), 0755);
    int rc = 0;
    for (size_t i = 0; i < seeds.size(); ++i) {
        const std::string path = folder + "/" + prefix + std::to_string(i + 1);
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || (!seeds[i].empty() && std::fwrite(seeds[i].data(), 1, seeds[i].size(), f) != seeds[i].size())) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            rc = 1;
        }
        if (f) std::fclose(f);
    }
    return rc;
}
