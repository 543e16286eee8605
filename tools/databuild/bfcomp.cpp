// The battlefield compiler (format in bfcomp.h).
#include "databuild/bfcomp.h"

#include <cctype>
#include <vector>

namespace databuild {
namespace {

constexpr char kHeader[] = "BATTLEFIELD Jan 09 1997\x1A\x0A";  // then a zero and BFSAVE
// kLinkList is the symbol that opens a counted list. It is followed by a one-byte count and then
// the elements.
constexpr uint8_t kBfsave = 20;
constexpr uint8_t kLinkList = 77;
// Depth raises a counter on each Value and List, so source nested past this fails with an error
// instead of recursing without bound.
constexpr int kMaxDepth = 48;

// What follows an element's symbol.
enum class Operand {
    kValue, kUid, kBand, kShape, kShapeOrZero, kItemType, kFile,
    kSetVal, kTime, kPosition, kAim, kRoute, kPoint, kBranch, kParams,
    kTrigger, kNestedTrigger,
    kItemList, kStatic, kRel, kIntercept, kAttitude, kGround, kGroundForm, kAir, kAirForm,
};

// name is the source word and symbol is the byte written for it. operand chooses how the text
// after the name is parsed.
struct Element {
    const char* name;
    uint8_t symbol;
    Operand operand;
};

// The constructs, one table a context.
const std::vector<Element> kTopLevel = {
    {"itemlist", 21, Operand::kItemList}, {"groundgroup", 22, Operand::kGround}, {"airgroup", 23, Operand::kAir},
    {"route", 24, Operand::kRoute},       {"static", 25, Operand::kStatic},      {"setval", 64, Operand::kSetVal}};
const std::vector<Element> kItemListElements = {{"static", 25, Operand::kStatic}};
const std::vector<Element> kStaticElements = {
    {"aim", 29, Operand::kAim},      {"position", 30, Operand::kPosition}, {"band", 46, Operand::kBand},
    {"shape", 49, Operand::kShape},  {"heading", 56, Operand::kValue},     {"heading59", 59, Operand::kValue},
    {"uid", 63, Operand::kUid},      {"trigger", 68, Operand::kTrigger}};
// The same symbol can stand for different elements in different contexts, as 24 is a route at top
// level but a branch inside a route.
const std::vector<Element> kRouteElements = {{"point", 28, Operand::kPoint}, {"branch", 24, Operand::kBranch}};
const std::vector<Element> kPointElements = {
    {"relative", 29, Operand::kUid}, {"position", 30, Operand::kPosition}, {"action", 54, Operand::kValue},
    {"steer", 58, Operand::kValue},  {"uid", 63, Operand::kUid},           {"trigger", 68, Operand::kTrigger},
    {"time", 69, Operand::kTime},    {"speed", 74, Operand::kValue},       {"steerpercent", 88, Operand::kValue}};
const std::vector<Element> kPositionElements = {
    {"ref", 29, Operand::kUid},          {"ref63", 63, Operand::kUid}, {"at", 30, Operand::kPosition},
    {"at31", 31, Operand::kPosition},    {"rel", 32, Operand::kRel},   {"x", 42, Operand::kValue},
    {"y", 43, Operand::kValue},          {"z", 44, Operand::kValue}};
const std::vector<Element> kRelElements = {
    {"ref", 29, Operand::kUid},       {"ref63", 63, Operand::kUid},    {"x", 42, Operand::kValue},
    {"y", 43, Operand::kValue},       {"z", 44, Operand::kValue},      {"heading", 56, Operand::kValue},
    {"pitch", 57, Operand::kValue},   {"pitch60", 60, Operand::kValue}, {"distance", 58, Operand::kValue},
    {"intercept", 87, Operand::kIntercept}, {"percent", 88, Operand::kValue}};
const std::vector<Element> kInterceptElements = {
    {"item", 29, Operand::kUid}, {"item63", 63, Operand::kUid}, {"at", 30, Operand::kPosition}};
const std::vector<Element> kAttitudeElements = {
    {"base", 29, Operand::kUid},      {"heading", 56, Operand::kValue}, {"heading59", 59, Operand::kValue},
    {"pitch", 60, Operand::kValue},   {"roll", 61, Operand::kValue},    {"intercept", 87, Operand::kIntercept}};
const std::vector<Element> kGroundElements = {
    {"route", 24, Operand::kRoute},  {"unit", 26, Operand::kGroundForm}, {"position", 30, Operand::kPosition},
    {"count", 36, Operand::kValue},  {"formation", 52, Operand::kValue}};
const std::vector<Element> kGroundFormElements = {
    {"attitude", 33, Operand::kAttitude}, {"leader", 34, Operand::kUid},        {"ignored", 37, Operand::kValue},
    {"band", 46, Operand::kBand},         {"side", 48, Operand::kValue},        {"shape", 49, Operand::kShapeOrZero},
    {"type", 50, Operand::kItemType},     {"movecode", 53, Operand::kValue},    {"uid", 63, Operand::kUid},
    {"trigger", 68, Operand::kTrigger},   {"speed", 74, Operand::kValue}};
const std::vector<Element> kAirElements = {
    {"route", 24, Operand::kRoute},      {"aircraft", 27, Operand::kAirForm}, {"position", 30, Operand::kPosition},
    {"perelement", 35, Operand::kValue}, {"count", 36, Operand::kValue},      {"setting", 51, Operand::kValue},
    {"formation", 52, Operand::kValue}};
const std::vector<Element> kAirFormElements = {
    {"target", 29, Operand::kUid},       {"attitude", 33, Operand::kAttitude}, {"leader", 34, Operand::kUid},
    {"crewparam", 37, Operand::kValue},  {"skill", 39, Operand::kValue},       {"morale", 40, Operand::kValue},
    {"tactics", 41, Operand::kValue},    {"band", 46, Operand::kBand},         {"side", 48, Operand::kValue},
    {"shape", 49, Operand::kShapeOrZero}, {"type", 50, Operand::kItemType},    {"movecode", 53, Operand::kValue},
    {"uid", 63, Operand::kUid},          {"trigger", 68, Operand::kTrigger},   {"speed", 74, Operand::kValue},
    {"crew", 75, Operand::kValue},       {"params", 89, Operand::kParams},     {"reference", 90, Operand::kUid},
    {"follower", 91, Operand::kUid},     {"attacker", 92, Operand::kUid},      {"kept", 93, Operand::kValue}};
const std::vector<Element> kParamElements = {
    {"skill", 39, Operand::kValue}, {"tactics", 41, Operand::kValue}, {"type", 50, Operand::kItemType},
    {"crew", 75, Operand::kValue},  {"params", 89, Operand::kParams}, {"reference", 90, Operand::kUid}};
// file and trigger both write symbol 68. They differ only in their operand: a file is a value, and
// a nested trigger is always a counted list.
const std::vector<Element> kTriggerElements = {
    {"setval", 64, Operand::kSetVal}, {"file", 68, Operand::kFile},      {"trigger", 68, Operand::kNestedTrigger},
    {"delay", 69, Operand::kTime},    {"timeout", 70, Operand::kTime}};

// A constant band must equal one of these starts exactly. Band checks them one by one.
const uint16_t kBandStarts[] = {0,    256,  512,  640,  768,  1152, 1280, 1344, 1408, 1536, 2496, 2592, 2624, 2688,
                                2816, 2944, 3008, 3200, 3264, 3328, 3392, 3456, 3504, 3520, 3648, 3712, 3776};

// line is kept so that any Failure can name the source line of the token where it arose.
struct Token {
    std::string text;
    int line;
};

// All checks throw this. It is caught only in CompileBattlefield, which turns it into the error
// string.
struct Failure {
    std::string message;
};

// The constructor splits the whole source into tokens, and Run then parses them once from pos_.
// Each parse method returns the bytes of what it read. files_ may be null, which turns off the
// checks against the data set.
class Compiler {
public:
    Compiler(const std::string& source, const std::set<int>* files) : files_(files) { Tokenise(source); }

    // A leading "header raw(...)" replaces the default header. Top-level elements are read until
    // the tokens run out and are joined by Counted. One element is written bare, several get 77
    // and a count, and an empty source gives 77, 0.
    std::string Run() {
        std::string out;
        if (Is("header")) {
            Next();
            out += RawBytes();
        } else {
            out.append(kHeader, sizeof kHeader);  // with its zero
            out.push_back(static_cast<char>(kBfsave));
        }
        std::vector<std::string> elements;
        while (pos_ < tokens_.size()) elements.push_back(ElementOf(kTopLevel));
        out += Counted(elements, false);
        return out;
    }

private:
    // --- Tokens ---------------------------------------------------------------------------
    void Tokenise(const std::string& s) {
        // The line is counted before the whitespace test, so a newline both ends the token and
        // moves the count on. '#' starts a comment up to the newline. Each of {}(),= is a token of
        // its own, and a word stops at whitespace, those signs or '#', so "x=5#c" gives x, =, 5.
        int line = 1;
        for (size_t i = 0; i < s.size();) {
            char c = s[i];
            if (c == '\n') ++line;
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++i;
            } else if (c == '#') {
                while (i < s.size() && s[i] != '\n') ++i;
            } else if (std::string("{}(),=").find(c) != std::string::npos) {
                tokens_.push_back({std::string(1, c), line});
                ++i;
            } else {
                size_t start = i;
                while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])) &&
                       std::string("{}(),=#").find(s[i]) == std::string::npos)
                    ++i;
                tokens_.push_back({s.substr(start, i - start), line});
            }
        }
    }
    // At the end of input the last token's line is reported, and 1 if there are no tokens.
    int Line() const {
        if (pos_ < tokens_.size()) return tokens_[pos_].line;
        return tokens_.empty() ? 1 : tokens_.back().line;
    }
    [[noreturn]] void Fail(const std::string& why) const {
        throw Failure{"line " + std::to_string(Line()) + ": " + why};
    }
    bool Is(const char* text) const { return pos_ < tokens_.size() && tokens_[pos_].text == text; }
    // This fails instead of reading past the end, so every unclosed list or call ends in "the
    // source ends too early".
    const std::string& Next() {
        if (pos_ >= tokens_.size()) Fail("the source ends too early");
        return tokens_[pos_++].text;
    }
    void Expect(const char* text) {
        if (!Is(text)) Fail(std::string("'") + text + "' expected");
        ++pos_;
    }

    // --- Numbers and values ------------------------------------------------------------------
    static bool Number(const std::string& t, int64_t* v) {
        try {
            size_t used = 0;
            bool negative = !t.empty() && t[0] == '-';
            std::string digits = negative ? t.substr(1) : t;
            if (digits.empty() || !std::isdigit(static_cast<unsigned char>(digits[0]))) return false;
            long long n = std::stoll(digits, &used, 0);
            if (used != digits.size()) return false;
            *v = negative ? -n : n;
            return true;
        } catch (...) {
            return false;
        }
    }

    // The smallest code that holds the number.
    std::string Encode(int64_t v) const {
        std::string out;
        auto put = [&](uint8_t code, uint64_t n, int bytes) {
            out.push_back(static_cast<char>(code));
            for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(n >> (8 * i) & 0xFF));
        };
        if (v >= 0 && v <= 0xFF) put(9, static_cast<uint64_t>(v), 1);
        else if (v >= 0 && v <= 0xFFFF) put(10, static_cast<uint64_t>(v), 2);
        else if (v < 0 && v >= -0xFF) put(14, static_cast<uint64_t>(-v), 1);
        else if (v < 0 && v >= -0xFFFF) put(15, static_cast<uint64_t>(-v), 2);
        else if (v >= INT32_MIN && v <= INT32_MAX) put(8, static_cast<uint32_t>(static_cast<int32_t>(v)), 4);
        else Fail("number out of the 32-bit range");
        return out;
    }

    std::string RawBytes() {
        // The form is raw(1, 2 3). Commas are optional and each number must fit a byte. The
        // closing ')' is taken by Next.
        Expect("raw");
        Expect("(");
        std::string out;
        while (!Is(")")) {
            int64_t b = 0;
            if (!Number(Next(), &b) || b < 0 || b > 255) Fail("raw bytes are numbers 0-255");
            out.push_back(static_cast<char>(b));
            if (Is(",")) Next();
        }
        Next();
        return out;
    }

    // A value; `constant` receives its number when it is one.
    std::string Value(int64_t* constant = nullptr, bool* isConstant = nullptr) {
        // Raw bytes are returned without setting isConstant, so range checks made by callers skip
        // them. The line is taken before Next so that an error about the argument count names the
        // function word. global takes exactly one literal, random and linear take one to three
        // values, and select takes at least one. The arguments are joined by Counted, so a single
        // argument is written without 77.
        Depth depth(this);
        if (isConstant != nullptr) *isConstant = false;
        if (Is("raw")) return RawBytes();
        int line = Line();
        std::string word = Next();
        int64_t v = 0;
        if (Number(word, &v)) {
            if (constant != nullptr) *constant = v;
            if (isConstant != nullptr) *isConstant = true;
            return Encode(v);
        }
        uint8_t code = 0;
        if (word == "global") code = 19;
        else if (word == "random") code = 65;
        else if (word == "linear") code = 66;
        else if (word == "select") code = 67;
        else Fail("'" + word + "' is not a value");
        Expect("(");
        std::vector<std::string> args;
        while (!Is(")")) {
            args.push_back(code == 19 ? Literal() : Value());
            if (Is(",")) Next();
        }
        Next();
        std::string out(1, static_cast<char>(code));
        if (code == 19) {
            if (args.size() != 1) Fail("global takes one literal");
            return out + args[0];
        }
        if (code != 67 && (args.empty() || args.size() > 3))
            throw Failure{"line " + std::to_string(line) + ": " + word + " takes one to three values"};
        if (code == 67 && args.empty()) Fail("select takes at least one value");
        return out + Counted(args, false);
    }

    std::string Literal() {
        int64_t v = 0;
        // Stepping back before Fail makes the error report the line of the bad token, not of the
        // next one.
        if (!Number(Next(), &v) || v < 0 || v > 120) {
            --pos_;
            Fail("a literal is a number 0-120");
        }
        return Encode(v);
    }

    // A value that must be a constant within [lo, hi] when it is one.
    std::string Checked(int64_t lo, int64_t hi, const char* what) {
        int line = Line();
        int64_t v = 0;
        bool constant = false;
        std::string bytes = Value(&v, &constant);
        if (constant && (v < lo || v > hi))
            throw Failure{"line " + std::to_string(line) + ": " + what + " " + std::to_string(v) + " out of range"};
        return bytes;
    }

    std::string Band() {
        int line = Line();
        int64_t v = 0;
        bool constant = false;
        std::string bytes = Value(&v, &constant);
        if (constant) {
            bool start = false;
            for (uint16_t b : kBandStarts) start = start || b == v;
            if (!start) throw Failure{"line " + std::to_string(line) + ": " + std::to_string(v) + " is not a band start"};
        }
        return bytes;
    }

    // A shape number; a constant one must be a shape of the data set.
    std::string ShapeNumber(int64_t lowest) {
        int line = Line();
        int64_t v = 0;
        bool constant = false;
        std::string bytes = Value(&v, &constant);
        if (constant && (v < lowest || v > 1022))
            throw Failure{"line " + std::to_string(line) + ": shape " + std::to_string(v) + " out of range"};
        if (constant && v != 0 && files_ != nullptr && files_->count(kShapeDirectory << 8 | static_cast<int>(v)) == 0)
            throw Failure{"line " + std::to_string(line) + ": no shape " + std::to_string(v) + " in the data set"};
        return bytes;
    }

    // The constant is looked up as a whole file number. Zero and non-constant values are not
    // checked.
    std::string File() {
        int line = Line();
        int64_t v = 0;
        bool constant = false;
        std::string bytes = Value(&v, &constant);
        if (constant && v != 0 && files_ != nullptr && files_->count(static_cast<int>(v)) == 0)
            throw Failure{"line " + std::to_string(line) + ": no file " + std::to_string(v) + " in the data set"};
        return bytes;
    }

    // --- Lists and elements -------------------------------------------------------------------
    std::string Counted(const std::vector<std::string>& elements, bool always) const {
        if (elements.size() > 255) Fail("a list holds at most 255 elements");
        if (elements.size() == 1 && !always) return elements[0];
        std::string out{static_cast<char>(kLinkList), static_cast<char>(elements.size())};
        for (const std::string& e : elements) out += e;
        return out;
    }

    // Elements are read until '}'. A missing '}' ends in ElementOf's Next failing at the end of
    // input.
    std::string List(const std::vector<Element>& context, bool always = false) {
        Depth depth(this);
        Expect("{");
        std::vector<std::string> elements;
        while (!Is("}")) elements.push_back(ElementOf(context));
        Next();
        return Counted(elements, always);
    }

    // raw(...) is accepted in every context. For a name the context does not know, pos_ steps back
    // so that the error names the name's line.
    std::string ElementOf(const std::vector<Element>& context) {
        if (Is("raw")) return RawBytes();
        const std::string& name = Next();
        for (const Element& e : context)
            if (name == e.name) return std::string(1, static_cast<char>(e.symbol)) + OperandOf(e.operand);
        --pos_;
        Fail("'" + name + "' does not belong here");
    }

    // Each token must be a number followed by h, m or s, and it becomes symbol 71, 72 or 73 plus
    // the encoded number. The run stops at the first token that does not fit, so "1h30m" as one
    // token is not read. For example "1m 30s" gives 77, 2, 72, 9, 1, 73, 9, 30.
    std::string Time() {
        std::vector<std::string> elements;
        while (pos_ < tokens_.size()) {
            const std::string& t = tokens_[pos_].text;
            if (t.size() < 2) break;
            char unit = t.back();
            int64_t v = 0;
            if ((unit != 'h' && unit != 'm' && unit != 's') || !Number(t.substr(0, t.size() - 1), &v)) break;
            ++pos_;
            uint8_t symbol = unit == 'h' ? 71 : unit == 'm' ? 72 : 73;
            elements.push_back(std::string(1, static_cast<char>(symbol)) + Encode(v));
        }
        if (elements.empty()) Fail("a time of <n>h, <n>m and <n>s expected");
        return Counted(elements, false);
    }

    // The form is literal = value. It is always written as 77, 2, literal, value.
    std::string SetVal() {
        std::string literal = Literal();
        Expect("=");
        return Counted({literal, Value()}, true);
    }

    // The form is "ref <uid>". It writes symbol 63 and then the checked UID.
    std::string Reference() {
        Expect("ref");
        return std::string(1, static_cast<char>(63)) + Checked(0, 4095, "UID");
    }

    std::string OperandOf(Operand kind) {
        switch (kind) {
        case Operand::kValue: return Value();
        case Operand::kUid: return Checked(0, 4095, "UID");
        case Operand::kBand: return Band();
        case Operand::kShape: return ShapeNumber(1);
        case Operand::kShapeOrZero: return ShapeNumber(0);
        case Operand::kItemType: return Checked(0, 22, "item type");
        case Operand::kFile: return File();
        case Operand::kSetVal: return SetVal();
        case Operand::kTime: return Time();
        case Operand::kPosition: return List(kPositionElements);
        // An aim is written as a 30 before the position list.
        case Operand::kAim: return std::string(1, static_cast<char>(30)) + List(kPositionElements);
        case Operand::kRoute: return Is("ref") ? Reference() : List(kRouteElements);
        // A lone UID element would read as the reference form.
        case Operand::kPoint: return Is("ref") ? Reference() : List(kPointElements, true);
        case Operand::kBranch: {
            // A branch writes its route, or a route reference, and then one point.
            std::string route = OperandOf(Operand::kRoute);
            return route + OperandOf(Operand::kPoint);
        }
        // Without its 77 a block reads as a single value.
        case Operand::kParams: return Is("{") ? List(kParamElements, true) : Value();
        case Operand::kTrigger: return List(kTriggerElements);
        case Operand::kNestedTrigger: return List(kTriggerElements, true);
        case Operand::kItemList: return List(kItemListElements);
        case Operand::kStatic: return List(kStaticElements);
        case Operand::kRel: return List(kRelElements);
        case Operand::kIntercept: return List(kInterceptElements, true);
        case Operand::kAttitude: return List(kAttitudeElements);
        case Operand::kGround: return List(kGroundElements);
        case Operand::kGroundForm: return List(kGroundFormElements);
        case Operand::kAir: return List(kAirElements);
        case Operand::kAirForm: return List(kAirFormElements);
        }
        // This is reached only for a kind outside the enum.
        Fail("unknown operand");
    }

    // The guard raises depth_ on entry and lowers it when the parse method exits, including when a
    // Failure unwinds it. If the constructor itself throws, depth_ stays raised, but any Failure
    // ends the whole compile.
    struct Depth {
        explicit Depth(Compiler* c) : c_(c) {
            if (++c_->depth_ > kMaxDepth) c_->Fail("nested too deep");
        }
        ~Depth() { --c_->depth_; }
        Compiler* c_;
    };

    std::vector<Token> tokens_;
    size_t pos_ = 0;
    int depth_ = 0;
    // When this is null, shapes and files are not checked against a data set.
    const std::set<int>* files_;
};

}  // namespace

// On failure *bytes is left as it was, and *error holds the "line N: ..." message.
bool CompileBattlefield(const std::string& source, const std::set<int>* files, std::string* bytes,
                        std::string* error) {
    try {
        *bytes = Compiler(source, files).Run();
        return true;
    } catch (const Failure& f) {
        *error = f.message;
        return false;
    }
}

// The known file numbers come from the tree's names. Errors from opening data/bfields go to ec, so
// a missing folder reads nothing and returns true. Each .bf stem must be entirely hex, fit in 16
// bits and have one of the three battlefield directories as its high byte: "6E03" gives directory
// 0x6E. The file must also be named in the tree. It is then compiled with the known set, so shape
// and file checks use the same numbers. The first error stops the read, with the file's path put
// before the message.
bool BattlefieldSet::Read(const std::filesystem::path& data, const DirTree* tree, std::string* error) {
    std::set<int> known;
    for (const auto& [number, name] : tree->names) known.insert(number);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(data / "bfields", ec)) {
        if (entry.path().extension() != ".bf") continue;
        std::string stem = entry.path().stem().string();
        size_t used = 0;
        unsigned long number = 0;
        try {
            number = std::stoul(stem, &used, 16);
        } catch (...) {
            used = 0;
        }
        int directory = static_cast<int>(number >> 8);
        if (used != stem.size() || number > 0xFFFF ||
            (directory != kAreaDirectory && directory != kMissionDirectory && directory != kEventDirectory)) {
            *error = entry.path().string() + ": not named by a battlefield file number (6Exx, 79xx, 7Axx)";
            return false;
        }
        if (!known.count(static_cast<int>(number))) {
            *error = entry.path().string() + ": files.txt names no file " + stem;
            return false;
        }
        std::string source;
        if (!ReadTextFile(entry.path(), &source, error)) return false;
        std::string bytes;
        if (!CompileBattlefield(source, &known, &bytes, error)) {
            *error = entry.path().string() + ": " + *error;
            return false;
        }
        files[static_cast<uint16_t>(number)] = bytes;
    }
    return true;
}

// Each compiled file is written through the tree, and the first failure stops the write.
bool BattlefieldSet::Write(const DirTree& tree, const std::filesystem::path& out, std::string* error) const {
    for (const auto& [number, bytes] : files)
        if (!tree.WriteFile(out, number, bytes, error)) return false;
    return true;
}

}  // namespace databuild
