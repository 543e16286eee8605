// The shape assembler.
#include "databuild/shapeasm.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

#include "H/shapeops.h"
#include "databuild/shapefmt.h"

namespace databuild {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using namespace shapefile;

// Every instruction offset and the code's end are stored in two bytes, so Layout stops once an
// instruction's end passes this.
constexpr int kMaxLength = 0xFFFF;

// One source line with its comment cut off and split into words, keeping its 1-based number for
// error messages.
struct Line {
    int number;
    std::vector<std::string> words;
};

// The opcode indexes kShapeOpcodes and kShapeOperandForms, and the operands stay as source text
// until Emit. Layout sets the offset from kCodeStart onward.
struct Instruction {
    int line;
    int opcode;
    std::vector<std::string> operands;
    uint32_t at = 0;  // file offset
};

// A label holds the index of the instruction that follows it. A label after the last instruction
// holds code.size(), which Target rejects when the label is used.
struct Source {
    std::vector<int> numbers;
    std::map<std::string, int> fields;          // class, radius, type, strength, repair
    int box[3] = {0, 0, 0};
    std::map<std::string, std::string> entries; // main, destroyed, launchers -> label
    std::map<std::string, uint32_t> labels;     // label -> instruction index
    std::vector<Instruction> code;
};

std::vector<Line> Lines(const std::string& text) {
    std::vector<Line> lines;
    std::istringstream in(text);
    std::string raw;
    for (int n = 1; std::getline(in, raw); ++n) {
        if (size_t hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        std::istringstream words(raw);
        Line line{n, {}};
        for (std::string w; words >> w;) line.words.push_back(w);
        if (!line.words.empty()) lines.push_back(std::move(line));
    }
    return lines;
}

// Searches the opcode table from 1, skipping unnamed entries, so 0 can mean "not an opcode".
int OpcodeOf(const std::string& name) {
    for (int op = 1; op < kShapeOpcodeCount; ++op)
        if (kShapeOpcodes[op].name != nullptr && name == kShapeOpcodes[op].name) return op;
    return 0;
}

// Base 0 takes "16", "0x10" and octal "020" alike. The whole word must be consumed, and an empty
// word fails.
bool Number(const std::string& text, long* value) {
    char* end = nullptr;
    *value = std::strtol(text.c_str(), &end, 0);
    return !text.empty() && *end == '\0';
}

// Parse, Layout and Emit must run in that order on one Source: Emit reads the offsets that Layout
// assigns to resolve labels.
class Assembler {
public:
    explicit Assembler(std::string* error) : error_(error) {}

    bool Parse(const std::string& text, Source* s);
    bool Layout(Source* s);
    bool Emit(const Source& s, Bytes* out);

private:
    bool Fail(int line, const std::string& why) {
        *error_ = "line " + std::to_string(line) + ": " + why;
        return false;
    }
    bool Operands(const Source& s, const Instruction& in, Bytes* out);
    bool Group(const Source& s, const Instruction& in, const std::string& form, size_t* next, Bytes* out);
    bool Operand(const Source& s, const Instruction& in, char kind, const std::string& text, Bytes* out);
    bool Relative(const Instruction& in, Bytes* out);
    bool Value(const Instruction& in, const std::string& text, long lo, long hi, long* v);
    bool Target(const Source& s, const Instruction& in, const std::string& label, uint32_t* at);
    uint32_t Size(const Instruction& in) const;

    std::string* error_;
};

// A line that is a single word ending in ':' is a label for the next instruction. Repeated fields
// and entries overwrite earlier ones. Labels are only looked up later, when an operand or entry
// names them.
bool Assembler::Parse(const std::string& text, Source* s) {
    for (const Line& l : Lines(text)) {
        const std::string& key = l.words[0];
        if (key.back() == ':' && l.words.size() == 1) {
            std::string label = key.substr(0, key.size() - 1);
            if (!s->labels.emplace(label, static_cast<uint32_t>(s->code.size())).second)
                return Fail(l.number, "label " + label + " given twice");
        } else if (key == "shape") {
            for (size_t k = 1; k < l.words.size(); ++k) {
                long n = 0;
                if (!Number(l.words[k], &n) || n < kFirstShape || n > kLastShape)
                    return Fail(l.number, "shape numbers are 1-1022");
                s->numbers.push_back(static_cast<int>(n));
            }
        } else if (key == "class" || key == "radius" || key == "type" || key == "strength" || key == "repair") {
            long v = 0;
            if (l.words.size() != 2 || !Number(l.words[1], &v)) return Fail(l.number, key + " <number>");
            s->fields[key] = static_cast<int>(v);
        } else if (key == "box") {
            long v[3];
            if (l.words.size() != 4 || !Number(l.words[1], &v[0]) || !Number(l.words[2], &v[1]) ||
                !Number(l.words[3], &v[2]))
                return Fail(l.number, "box <x> <y> <z>");
            for (int k = 0; k < 3; ++k) s->box[k] = static_cast<int>(v[k]);
        } else if (key == "main" || key == "destroyed" || key == "launchers") {
            if (l.words.size() != 2) return Fail(l.number, key + " <label>");
            s->entries[key] = l.words[1];
        } else if (int op = OpcodeOf(key); op != 0) {
            s->code.push_back({l.number, op, {l.words.begin() + 1, l.words.end()}});
        } else {
            return Fail(l.number, "unknown word \"" + key + "\"");
        }
    }
    if (s->numbers.empty()) return Fail(0, "no shape numbers");
    if (!s->entries.count("main") || !s->entries.count("destroyed")) return Fail(0, "main and destroyed entries are needed");
    return true;
}

// The length of an instruction follows from its operand form and how many
// operands the source gives; no label's value changes it.
uint32_t Assembler::Size(const Instruction& in) const {
    // For the relative form the instruction holds the opcode, a count byte, a 2-byte first point
    // and one byte per further point, so four points take 1 + 3 + 3 = 7 bytes.
    const std::string form = kShapeOperandForms[in.opcode];
    uint32_t size = 1;
    size_t given = in.operands.size();
    if (form == "R") return static_cast<uint32_t>(1 + 3 + (given > 0 ? given - 1 : 0));
    // The fixed operands come before '(' and the repeated group sits inside the parentheses.
    size_t open = form.find('(');
    std::string head = form.substr(0, open);
    // Operand kinds not listed take two bytes (w, p, q, i, m, s, j, k, n).
    auto bytesOf = [](char k) -> uint32_t {
        switch (k) {
            case 'b': case 'c': case 'N': case '.': return 1;
            case 'd': return 4;
            default: return 2;
        }
    };
    size_t sourceOperands = 0;
    for (char k : head) {
        size += bytesOf(k);
        // Counts ('n', 'N') and padding ('.') take bytes but no source word.
        if (k != 'n' && k != 'N' && k != '.') ++sourceOperands;
    }
    if (open != std::string::npos) {
        std::string group = form.substr(open + 1, form.size() - open - 2);
        uint32_t groupBytes = 0;
        size_t groupOperands = 0;
        for (char k : group) {
            groupBytes += bytesOf(k);
            if (k != '.') ++groupOperands;
        }
        // Whole groups only: for the form "w(jw)" with five operands, the head takes one word and
        // the four left make two groups of four bytes, giving 1 + 2 + 8 = 11. A partial group is
        // caught later by Group or Emit's length check.
        size_t rest = given > sourceOperands ? given - sourceOperands : 0;
        size += static_cast<uint32_t>(rest / groupOperands) * groupBytes;
    }
    return size;
}

// Offsets are assigned back to back from kCodeStart. Empty code passes; otherwise the last
// instruction must be a return or end.
bool Assembler::Layout(Source* s) {
    uint32_t at = kCodeStart;
    for (Instruction& in : s->code) {
        in.at = at;
        at += Size(in);
        if (at > kMaxLength) return Fail(in.line, "the shape is longer than 65535 bytes");
    }
    if (!s->code.empty()) {
        int last = s->code.back().opcode;
        if (last != shapeop::kReturn && last != shapeop::kEnd)
            return Fail(s->code.back().line, "the code must end in doretno or doendno");
    }
    return true;
}

// Turns a label into the absolute offset of its instruction. This needs Layout to have run.
bool Assembler::Target(const Source& s, const Instruction& in, const std::string& label, uint32_t* at) {
    auto it = s.labels.find(label);
    if (it == s.labels.end() || it->second >= s.code.size()) return Fail(in.line, "no instruction at label " + label);
    *at = s.code[it->second].at;
    return true;
}

// Bounds are inclusive. Several kinds accept both signed and unsigned ranges, so for 'b' both -1
// and 255 give the byte 0xFF.
bool Assembler::Value(const Instruction& in, const std::string& text, long lo, long hi, long* v) {
    if (!Number(text, v)) return Fail(in.line, "\"" + text + "\" is not a number");
    if (*v < lo || *v > hi) return Fail(in.line, text + " is outside " + std::to_string(lo) + "-" + std::to_string(hi));
    return true;
}

// Little-endian, low byte first. Negative values wrap by two's complement, so Put(-2, 2) gives FE
// FF.
void Put(Bytes* out, long v, int bytes) {
    for (int k = 0; k < bytes; ++k) out->push_back(static_cast<uint8_t>(static_cast<unsigned long>(v) >> (8 * k)));
}

bool Assembler::Operand(const Source& s, const Instruction& in, char kind, const std::string& text, Bytes* out) {
    long v = 0;
    uint32_t target = 0;
    switch (kind) {
        case 'b': if (!Value(in, text, -128, 255, &v)) return false; Put(out, v, 1); return true;
        case 'w': if (!Value(in, text, -32768, 65535, &v)) return false; Put(out, v, 2); return true;
        case 'd': if (!Value(in, text, INT32_MIN, UINT32_MAX, &v)) return false; Put(out, v, 4); return true;
        // Point operands are stored times 16, so point 3 becomes 0x0030. 'i' keeps the plain
        // index.
        case 'p': if (!Value(in, text, 0, kPointCount - 1, &v)) return false; Put(out, v * 16, 2); return true;
        case 'q': if (!Value(in, text, -(kPointCount - 1), kPointCount - 1, &v)) return false; Put(out, v * 16, 2); return true;
        case 'i': if (!Value(in, text, 0, kPointCount - 1, &v)) return false; Put(out, v, 2); return true;
        case 'c': if (!Value(in, text, 0, 255, &v)) return false; Put(out, v, 1); return true;
        case 'm': if (!Value(in, text, -kLastImageMap, kLastImageMap, &v)) return false; Put(out, v, 2); return true;
        case 's': if (!Value(in, text, 0, kStateCount - 1, &v)) return false; Put(out, v, 2); return true;
        // A literal "0" gives a zero word with no target. Any other word is a label, handled as in
        // 'j'.
        case 'k':
            if (text == "0") {
                Put(out, 0, 2);
                return true;
            }
            [[fallthrough]];
        case 'j': {
            if (!Target(s, in, text, &target)) return false;
            // Unsigned jumps go forward only; the signed ones reach 16 bits.
            uint32_t base = static_cast<uint32_t>(in.at + 1 + out->size());
            if (in.opcode == shapeop::kIfCross) base = in.at + 1;
            if (in.opcode == shapeop::kBitsOff) base = in.at + 1;
            long distance = static_cast<long>(target) - static_cast<long>(base);
            bool forwardOnly = in.opcode == shapeop::kGoto || in.opcode == shapeop::kIfCase;
            if (forwardOnly ? distance <= 0 : (distance < -32768 || distance > 32767))
                return Fail(in.line, "the jump to " + text + " cannot be made");
            Put(out, target, 2);
            return true;
        }
        default: return Fail(in.line, "bad operand form");
    }
}

// A relative polygon's absolute points become the first reference and
// steps of at most 7 points either way.
bool Assembler::Relative(const Instruction& in, Bytes* out) {
    if (in.operands.empty() || in.operands.size() > 255) return Fail(in.line, "a relative polygon needs 1-255 points");
    out->push_back(static_cast<uint8_t>(in.operands.size()));
    long first = 0;
    if (!Value(in, in.operands[0], 0, kPointCount - 1, &first)) return false;
    Put(out, first * 16, 2);
    long previous = first;
    for (size_t k = 1; k < in.operands.size(); ++k) {
        long p = 0;
        if (!Value(in, in.operands[k], 0, kPointCount - 1, &p)) return false;
        if (p - previous < -8 || p - previous > 7) return Fail(in.line, "relative steps reach 7 points at most");
        Put(out, (p - previous) * 16, 1);
        previous = p;
    }
    return true;
}

// A count placeholder ('n' two bytes, 'N' one) is reserved where it appears in the head and
// patched once the groups are counted. Leftover operands fail when the form has no group.
bool Assembler::Operands(const Source& s, const Instruction& in, Bytes* out) {
    const std::string form = kShapeOperandForms[in.opcode];
    if (form == "R") return Relative(in, out);
    size_t open = form.find('(');
    std::string head = form.substr(0, open);
    size_t next = 0;
    size_t countAt = 0;
    char countKind = 0;
    for (char k : head) {
        if (k == 'n' || k == 'N') {
            countAt = out->size();
            countKind = k;
            Put(out, 0, k == 'n' ? 2 : 1);
        } else if (k == '.') {
            out->push_back(0);
        } else {
            if (next >= in.operands.size()) return Fail(in.line, "too few operands");
            if (!Operand(s, in, k, in.operands[next++], out)) return false;
        }
    }
    long groups = 0;
    if (open != std::string::npos) {
        std::string group = form.substr(open + 1, form.size() - open - 2);
        while (next < in.operands.size()) {
            if (!Group(s, in, group, &next, out)) return false;
            ++groups;
        }
        // kIfCase and one-byte-counted forms need at least one group. Each count must fit its
        // width.
        if (groups == 0 && (in.opcode == shapeop::kIfCase || countKind == 'N'))
            return Fail(in.line, "at least one entry is needed");
        if (groups > (countKind == 'N' ? 255 : 65535)) return Fail(in.line, "too many entries");
        (*out)[countAt] = static_cast<uint8_t>(groups);
        if (countKind == 'n') (*out)[countAt + 1] = static_cast<uint8_t>(groups >> 8);
    }
    if (next != in.operands.size()) return Fail(in.line, "too many operands");
    return true;
}

// Emits one repetition of the group, with '.' as a zero byte. Running out of operands partway
// through is an error.
bool Assembler::Group(const Source& s, const Instruction& in, const std::string& form, size_t* next, Bytes* out) {
    for (char k : form) {
        if (k == '.') {
            out->push_back(0);
            continue;
        }
        if (*next >= in.operands.size()) return Fail(in.line, "an incomplete entry");
        if (!Operand(s, in, k, in.operands[(*next)++], out)) return false;
    }
    return true;
}

// The opcode byte is the opcode number doubled. Each instruction's length is compared against Size
// so that the offsets Layout gave, and so every resolved jump, stay true.
bool Assembler::Emit(const Source& s, Bytes* out) {
    Bytes code;
    for (const Instruction& in : s.code) {
        Bytes one{static_cast<uint8_t>(in.opcode * 2)};
        Bytes operands;
        // Jump bases need the instruction's position and the bytes before.
        if (!Operands(s, in, &operands)) return false;
        one.insert(one.end(), operands.begin(), operands.end());
        if (one.size() != Size(in)) return Fail(in.line, "operands do not fill the instruction");
        code.insert(code.end(), one.begin(), one.end());
    }
    // Checks the loader makes of operand values that the forms above leave open.
    for (const Instruction& in : s.code) {
        // op points just past the opcode byte of the instruction being checked.
        const uint8_t* op = code.data() + (in.at - kCodeStart) + 1;
        auto word = [op](int k) { return static_cast<int16_t>(op[k] | (op[k + 1] << 8)); };
        if (in.opcode == shapeop::kGroup && (word(0) < kFirstShape || word(0) > kLastShape))
            return Fail(in.line, "parts are shapes 1-1022");
        if (in.opcode == shapeop::kDial && op[30] > kLastDialSource) return Fail(in.line, "dial sources are 0-3");
        if (in.opcode == shapeop::kSwitch) {
            // The switch word counts 2-byte steps from just past the opcode, so a switch at 0x50
            // with 3 lands at 0x57, and that must be the start of an instruction.
            uint32_t target = in.at + 1 + 2 * static_cast<uint16_t>(word(0));
            bool start = false;
            for (const Instruction& other : s.code) start |= other.at == target;
            if (!start) return Fail(in.line, "the switch lands inside an instruction");
        }
    }
    // An entry that is absent gives offset 0. Parse already requires main and destroyed, so only
    // launchers can be 0. Offsets are measured from kHeaderStart.
    auto entry = [&](const char* name, uint32_t* offset) -> bool {
        auto it = s.entries.find(name);
        if (it == s.entries.end()) {
            *offset = 0;
            return true;
        }
        Instruction none{0, 0, {}};
        uint32_t target = 0;
        if (!Target(s, none, it->second, &target)) return false;
        *offset = target - kHeaderStart;
        return true;
    };
    uint32_t main = 0, destroyed = 0, launchers = 0;
    if (!entry("main", &main) || !entry("destroyed", &destroyed) || !entry("launchers", &launchers)) return false;
    // Absent fields count as 0. The class fills the top two bits of its byte, so class 2 gives
    // 0x80.
    auto field = [&](const char* name) { return s.fields.count(name) ? s.fields.at(name) : 0; };
    int shapeClass = field("class");
    if (shapeClass < 0 || shapeClass > 3) return Fail(0, "classes are 0-3");
    // The header is written in order before the code: the end offset, a zero byte, class, radius,
    // launchers, type, the three box values, main, destroyed, then strength and repair.
    Put(out, static_cast<long>(kCodeStart + code.size()), 2);
    out->push_back(0);
    out->push_back(static_cast<uint8_t>(shapeClass << 6));
    Put(out, field("radius"), 2);
    Put(out, launchers, 2);
    Put(out, field("type"), 2);
    for (int b : s.box) Put(out, b, 2);
    Put(out, main, 2);
    Put(out, destroyed, 2);
    // Strength keeps its low 6 bits in the low byte and repair its low 5 bits in the high byte, so
    // strength 10 and repair 3 give 0x030A.
    Put(out, (field("strength") & 0x3F) | ((field("repair") & 0x1F) << 8), 2);
    out->insert(out->end(), code.begin(), code.end());
    return true;
}

}  // namespace

// The shape numbers are copied only when all three passes succeed.
bool AssembleShape(const std::string& source, AssembledShape* shape, std::string* error) {
    Assembler a(error);
    Source s;
    if (!a.Parse(source, &s) || !a.Layout(&s) || !a.Emit(s, &shape->bytes)) return false;
    shape->numbers = s.numbers;
    return true;
}

// Only .txt files in data/shapes are read, sorted by path so the order does not depend on the
// directory listing. If the folder cannot be listed, the iteration yields nothing and the result
// is an empty set.
bool ShapeSet::Read(const fs::path& dataFolder, const DirTree& tree, std::string* error) {
    std::vector<fs::path> sources;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dataFolder / "shapes", ec))
        if (e.path().extension() == ".txt") sources.push_back(e.path());
    std::sort(sources.begin(), sources.end());
    for (const fs::path& p : sources) {
        std::string text;
        AssembledShape shape;
        if (!ReadTextFile(p, &text, error)) return false;
        if (!AssembleShape(text, &shape, error)) {
            *error = p.filename().string() + ": " + *error;
            return false;
        }
        // Each shape number n maps to file kFirstFile + n, which files.txt must name, or the build
        // stops with the source's file name in the error.
        for (int n : shape.numbers)
            if (!tree.names.count(static_cast<uint16_t>(kFirstFile + n))) {
                *error = p.filename().string() + ": shape " + std::to_string(n) + " has no name in files.txt";
                return false;
            }
        shapes.push_back(std::move(shape));
    }
    return true;
}

// One assembled shape is written once under each number it lists, so those files share the same
// bytes.
bool ShapeSet::Write(const DirTree& tree, const fs::path& out, std::string* error) const {
    for (const AssembledShape& s : shapes)
        for (int n : s.numbers)
            if (!tree.WriteFile(out, static_cast<uint16_t>(kFirstFile + n), std::string(s.bytes.begin(), s.bytes.end()),
                                error))
                return false;
    return true;
}

}  // namespace databuild
