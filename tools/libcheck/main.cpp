// Checks a driver library as it is built, and refuses it (removing the flat
// image) when the loader could not use it or it would not work where the
// loader puts it:
// - the linked ELF file must hold no relocation and no global offset table
//   (the image is copied byte for byte to wherever its code space lies), and
//   nothing the library needs may lie outside the marked part;
// - the flat image must have the head block of its kind, code that fits its
//   code space as the loader counts it, and the program's keycode behind its
//   EXITOVER marker.
//   libcheck <elf file> <image file> screen|input
#include <elf.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "H/codelib.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), {});
}

size_t Find(const Bytes& b, const std::string& text, size_t from = 0) {
    for (size_t at = from; at + text.size() <= b.size(); ++at)
        if (std::memcmp(&b[at], text.data(), text.size()) == 0) return at;
    return std::string::npos;
}

// Sections a linked image may carry outside its marked part: the dynamic
// linking bookkeeping of a position-independent link, empty when nothing
// needs relocating.
bool Bookkeeping(const std::string& name) {
    for (const char* n : {".dynamic", ".dynsym", ".dynstr", ".hash", ".gnu.hash", ".interp"})
        if (name == n) return true;
    return false;
}

std::string CheckElf(const Bytes& elf) {
    if (elf.size() < sizeof(Elf64_Ehdr) || std::memcmp(elf.data(), ELFMAG, SELFMAG) != 0)
        return "not an ELF file";
    Elf64_Ehdr h;
    std::memcpy(&h, elf.data(), sizeof h);
    if (h.e_shoff + static_cast<size_t>(h.e_shnum) * sizeof(Elf64_Shdr) > elf.size()) return "bad section table";
    std::vector<Elf64_Shdr> sections(h.e_shnum);
    std::memcpy(sections.data(), elf.data() + h.e_shoff, sections.size() * sizeof(Elf64_Shdr));
    const Elf64_Shdr& names = sections.at(h.e_shstrndx);
    for (const Elf64_Shdr& s : sections) {
        std::string name = reinterpret_cast<const char*>(elf.data() + names.sh_offset + s.sh_name);
        if ((s.sh_type == SHT_RELA || s.sh_type == SHT_REL) && s.sh_size > 0)
            return "it needs relocating (" + name + ")";
        if (name.rfind(".got", 0) == 0 && s.sh_size > 0) return "it addresses through a global offset table";
        if ((s.sh_flags & SHF_ALLOC) && s.sh_size > 0 && name != ".image" && !Bookkeeping(name))
            return "section " + name + " lies outside the marked part";
    }
    return "";
}

std::string CheckImage(const Bytes& b, bool screen) {
    const std::string prefix = std::string(codelib::kPrefixFirst) + codelib::kPrefixSecond;
    size_t head = Find(b, prefix);
    if (head == std::string::npos || Find(b, prefix + "HEADCODE") != head) return "no HEADCODE marker first";
    size_t realAt = head + (screen ? codelib::screen::kRealCode : codelib::analogue::kRealCode);
    if (Find(b, prefix + "REALCODE") != realAt) return "the REALCODE marker is not where the entry table ends";
    size_t exit = Find(b, prefix + "EXITOVER", realAt);
    if (exit == std::string::npos) return "no EXITOVER marker";
    size_t code = exit - (realAt + codelib::kMarkerLength);
    size_t room = screen ? codelib::screen::kRoom : codelib::analogue::kRoom;
    if (!(code + 9 <= room || code == room))
        return std::to_string(code) + " bytes of code do not fit a code space of " + std::to_string(room);
    const codelib::Keycode& k = screen ? codelib::kScreenKeycode : codelib::kInputKeycode;
    size_t key = Find(b, prefix, exit + codelib::kPrefixLength);
    if (key == std::string::npos || Find(b, std::string(k.text) + '\0', key) != key) return "no keycode of this build";
    std::printf("%zu bytes of code in a room of %zu\n", code, room);
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || (std::strcmp(argv[3], "screen") != 0 && std::strcmp(argv[3], "input") != 0)) {
        std::fprintf(stderr, "usage: libcheck <elf file> <image file> screen|input\n");
        return 2;
    }
    std::string why = CheckElf(ReadFile(argv[1]));
    if (why.empty()) why = CheckImage(ReadFile(argv[2]), std::strcmp(argv[3], "screen") == 0);
    if (!why.empty()) {
        std::fprintf(stderr, "libcheck: %s refused: %s\n", argv[2], why.c_str());
        std::error_code ec;
        std::filesystem::remove(argv[2], ec);
        return 1;
    }
    return 0;
}
