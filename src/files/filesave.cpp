// Writing a whole file through a temporary file and one rename.
#include "files/filesave.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dos.h"
#include "platform/machine.h"

namespace {

// The temporary file's path: the directory part of `path` and the
// temporary name.
std::string TemporaryPath(const char* path) {
    std::string p = path;
    const size_t slash = p.find_last_of("\\:");
    return (slash == std::string::npos ? std::string() : p.substr(0, slash + 1)) + kTemporaryName;
}

}  // namespace

bool WriteWholeFile(const char* path, const uint8_t* bytes, size_t length) {
    platform::DosServices& dos = platform::TheMachine().Dos();
    const std::string temporary = TemporaryPath(path);
    std::FILE* f = dos.Open(temporary.c_str(), "wb");
    if (f == nullptr) return false;
    const bool written = (length == 0 || std::fwrite(bytes, 1, length, f) == length) && std::fflush(f) == 0;
    const bool closed = std::fclose(f) == 0;
    if (written && closed && dos.Replace(temporary.c_str(), path)) return true;
    dos.Remove(temporary.c_str());
    return false;
}
