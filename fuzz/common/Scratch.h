#pragma once
// Scratch files for the harnesses whose readers take a path: the input is written to a file in
// $TMPDIR (a memory file system when the fuzz script can have one).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace fuzzing {

inline std::string scratch(const char* name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/velmora-fuzz-" + std::to_string(::getpid()) + "-" +
           name;
}

inline void writeScratch(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out)
        std::abort();  // no scratch space: every run would test nothing
}

}  // namespace fuzzing
