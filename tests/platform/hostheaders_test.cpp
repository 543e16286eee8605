// Only the stand-in machine may know the host: outside src/platform a
// source includes the project's own headers and the C++ standard library's
// alone, never a header of the host system or of a host library (SDL,
// libav, FluidSynth, POSIX, the compiler's sanitizer interface).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The C++20 standard library's headers, with the C library's headers in
// both of their forms.
const std::set<std::string>& StandardHeaders() {
    static const std::set<std::string> headers = [] {
        std::set<std::string> h = {
            "algorithm", "any", "array", "atomic", "barrier", "bit", "bitset", "charconv",
            "chrono", "compare", "complex", "concepts", "condition_variable", "coroutine",
            "deque", "exception", "execution", "filesystem", "format", "forward_list",
            "fstream", "functional", "future", "initializer_list", "iomanip", "ios", "iosfwd",
            "iostream", "istream", "iterator", "latch", "limits", "list", "locale", "map",
            "memory", "memory_resource", "mutex", "new", "numbers", "numeric", "optional",
            "ostream", "queue", "random", "ranges", "ratio", "regex", "scoped_allocator",
            "semaphore", "set", "shared_mutex", "source_location", "span", "sstream", "stack",
            "stdexcept", "stop_token", "streambuf", "string", "string_view", "syncstream",
            "system_error", "thread", "tuple", "type_traits", "typeindex", "typeinfo",
            "unordered_map", "unordered_set", "utility", "valarray", "variant", "vector",
            "version"};
        for (const char* c : {"assert", "ctype", "errno", "fenv", "float", "inttypes", "limits",
                              "locale", "math", "setjmp", "signal", "stdarg", "stddef", "stdint",
                              "stdio", "stdlib", "string", "time", "uchar", "wchar", "wctype"}) {
            h.insert(std::string("c") + c);
            h.insert(std::string(c) + ".h");
        }
        h.insert("climits");
        return h;
    }();
    return headers;
}

TEST(HostHeadersTest, OnlyThePlatformIncludesHostHeaders) {
    const fs::path src = fs::path(BRV_SOURCE_DIR) / "src";
    const std::regex angled(R"(^\s*#\s*include\s*<([^>]+)>)");
    std::vector<std::string> offenders;
    int scanned = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const fs::path rel = fs::relative(entry.path(), src);
        if (*rel.begin() == "platform") continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h" && ext != ".c" && ext != ".S") continue;
        ++scanned;
        std::ifstream in(entry.path());
        std::string line;
        std::smatch m;
        while (std::getline(in, line))
            if (std::regex_search(line, m, angled) && !StandardHeaders().contains(m[1].str()))
                offenders.push_back(rel.string() + ": " + line);
    }
    EXPECT_GT(scanned, 0);
    for (const std::string& o : offenders) ADD_FAILURE() << o;
}

// The scan itself: a host header is caught, the standard library passes.
TEST(HostHeadersTest, TheListTellsTheStandardLibraryFromTheHost) {
    for (const char* h : {"cstdint", "stdint.h", "climits", "vector", "new", "span", "bit"})
        EXPECT_TRUE(StandardHeaders().contains(h)) << h;
    for (const char* h : {"SDL2/SDL.h", "strings.h", "unistd.h", "sanitizer/asan_interface.h",
                          "fluidsynth.h", "libavcodec/avcodec.h"})
        EXPECT_FALSE(StandardHeaders().contains(h)) << h;
}

}  // namespace
