// Writing the sound driver settings files. Each file is written whole under
// a temporary name beside it and only then put in its place, so a failed
// save leaves the files the kit reads as they were.
#include "install/drvini.h"

#include <cstdio>
#include <cstring>

#include "files/filesave.h"
#include "files/fileman.h"
#include "platform/dos.h"
#include "platform/machine.h"

namespace {

constexpr int kPathBytes = 128;
constexpr char kTemporaryExtension[] = "$$$";

platform::DosServices& Dos() { return platform::TheMachine().Dos(); }

// The temporary beside a settings file: its name with the extension $$$
// (DIG.$$$, MDI.$$$), so that the two kinds never share one.
bool TemporaryOf(const char* path, char* temporary) {
    if (std::strlen(path) + sizeof kTemporaryExtension >= kPathBytes) return false;
    std::strcpy(temporary, path);
    char* slash = std::strrchr(temporary, '\\');
    char* dot = std::strrchr(temporary, '.');
    if (dot == nullptr || (slash != nullptr && dot < slash)) dot = temporary + std::strlen(temporary);
    std::strcpy(dot, ".");
    std::strcat(dot, kTemporaryExtension);
    return true;
}

// The ten lines, in text mode; every write and the close checked.
bool WriteLines(const DriverEntry* e, const char* path) {
    std::FILE* f = Dos().Open(path, "wt");
    if (f == nullptr) return false;
    const IoSettings& io = e->chosen;
    char port[16];
    if (io.port == -1) std::snprintf(port, sizeof port, "-1");
    else std::snprintf(port, sizeof port, "%Xh", static_cast<unsigned>(static_cast<int32_t>(io.port)));
    bool ok = std::fprintf(f, ";\n;Miles Design Audio Interface Library V3.04 of 6-Mar-96\n;\n\n") > 0 &&
              std::fprintf(f, "DEVICE      %s\n", e->name) > 0 &&
              std::fprintf(f, "DRIVER      %s\n", e->driver->fileName) > 0 &&
              std::fprintf(f, "IO_ADDR     %s\n", port) > 0 &&
              std::fprintf(f, "IRQ         %d\n", static_cast<int32_t>(io.irq)) > 0 &&
              std::fprintf(f, "DMA_8_BIT   %d\n", static_cast<int32_t>(io.dma8)) > 0 &&
              std::fprintf(f, "DMA_16_BIT  %d\n", static_cast<int32_t>(io.dma16)) > 0;
    ok = std::fflush(f) == 0 && !std::ferror(f) && ok;
    return std::fclose(f) == 0 && ok;
}

bool WriteTemporary(const DriverEntry* e, const char* temporary) {
    if (WriteLines(e, temporary)) return true;
    Dos().Remove(temporary);
    return false;
}

bool Replace(const char* temporary, const char* path) {
    if (ReplaceFile(temporary, path)) return true;
    Dos().Remove(temporary);
    return false;
}

// Deleting the file of a kind without a choice; a file that is not there is
// no failure.
bool DeleteIni(const char* path) {
    uint8_t attributes = 0;
    if (!Dos().Attributes(path, &attributes)) return true;
    return Dos().Remove(path);
}

struct Kind {
    uint16_t file;
    const DriverEntry* choice;
    char path[kPathBytes];
    char temporary[kPathBytes];
};

}  // namespace

bool WriteDriverIni(const DriverEntry* entry, const char* path) {
    char temporary[kPathBytes];
    return TemporaryOf(path, temporary) && WriteTemporary(entry, temporary) && Replace(temporary, path);
}

bool SaveDriverChoices() {
    Kind kinds[2] = {{kDigIniFile, g_DriverModel.digital.current, {}, {}},
                     {kMdiIniFile, g_DriverModel.music.current, {}, {}}};
    for (Kind& k : kinds) {
        std::snprintf(k.path, sizeof k.path, "%s", g_FileManager.PathOf(k.file));
        if (!TemporaryOf(k.path, k.temporary)) return false;
    }
    // Both new files are written before either replaces its old one.
    for (int i = 0; i < 2; ++i) {
        if (kinds[i].choice == nullptr || WriteTemporary(kinds[i].choice, kinds[i].temporary)) continue;
        if (i == 1 && kinds[0].choice != nullptr) Dos().Remove(kinds[0].temporary);
        return false;
    }
    bool ok = true;
    for (Kind& k : kinds) ok = (k.choice != nullptr ? Replace(k.temporary, k.path) : DeleteIni(k.path)) && ok;
    return ok;
}
