// The text system: text blocks, dynamic and permanent texts, templates,
// lists, names and numbers, the convlist interpreter over sequences and
// equates, and the printer that lays texts out in boxes on a window.
//
// A text block file is outside data: every offset, index, list position and
// text end is checked against the block's size before it is used, so a
// short or corrupt file ends in a fatal report, never in a read past its
// buffer.
#include "text/textref.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "H/bytes.h"
#include "H/settings.h"
#include "H/wrap.h"
#include "files/fileman.h"
#include "general/doserror.h"

namespace {

constexpr char kWhere[] = "C:text\\textref.cpp";
constexpr int kLineBlockRange = 83;        // no block file holds the ref
constexpr int kLineTextAddress = 121;      // no text there (type, index or end)
constexpr int kLineDynamicFull = 150;      // every slot of the dynamic page is used
constexpr int kLineCopySnip0 = 183;
constexpr int kLineFillSnip1 = 202;
constexpr int kLineFillSnip2 = 232;
constexpr int kLineFillSnip3 = 279;
constexpr int kLineFillSnipN = 335;
constexpr int kLineSnip0NoBlock = 394;
constexpr int kLineSnip0NotPlain = 396;
constexpr int kLineSnip0Parameters = 398;
constexpr int kLineSnipNNoBlock = 407;
constexpr int kLineSnipNNotTemplate = 409;
constexpr int kLineSnipNParameters = 411;
constexpr int kLineListColumn = 574;
constexpr int kLineListRow = 577;
constexpr int kLineVariableNoBlock = 597;
constexpr int kLineVariableNotList = 599;
constexpr int kLineListNoBlock = 608;
constexpr int kLineListNotList = 610;
constexpr int kLineListRefNoBlock = 620;
constexpr int kLineListRefNotList = 622;
constexpr int kLineUidNoBlock = 698;
constexpr int kLineUidNotList = 700;       // also: a position beyond the list
constexpr int kLineNoFreePage = 1414;
constexpr int kLineNotPermanent = 1426;    // also: a full page, a source without text
constexpr int kLineFreeNotPage = 1501;
constexpr int kLineFreeEmptySlot = 1504;
constexpr int kLineNotResident = 1554;
constexpr int kLineConstantType = 1573;
constexpr int kLineAddressType = 1598;
constexpr int kLineOffsetType = 1623;
constexpr int kLineEquateRange = 1729;
constexpr int kLineNotEquate = 1758;
constexpr int kLineNullAddress = 1787;     // an address equate without its variable
constexpr int kLineAddressKind = 1833;
constexpr int kLineAddressForm = 1865;
constexpr int kLineNullPointer = 1892;     // an offset equate without a pointer before it
constexpr int kLineOffsetKind = 1918;
constexpr int kLineOffsetForm = 1940;
constexpr int kLinePrintPointer = 2172;
constexpr int kLineSequenceEnd = 2264;
constexpr int kLineUnknownClass = 2356;
constexpr int kLineOffsetFirst = 2707;
constexpr int kLineWordTooWide = 976;       // a word wider than the box
constexpr int kLineTabBeyondBox = 1013;
constexpr int kLineSingleNoWidth = 1237;
constexpr int kLineSingleTooLong = 1247;    // a single line of zero width that breaks
constexpr int kLineBoxEmpty = 1255;         // a box without width or height
constexpr int kLinePrintNoString = 1279;
constexpr int kLinePrintNotPlain = 1303;
constexpr int kLinePrintSimple = 1324;

constexpr TextRef kFirstEquate = 0xD000;
constexpr TextRef kLastEquate = 0xD203;
constexpr int16_t kFullStopLocale = 10000;
constexpr int kLongFormParameters = 9;     // beyond it "%0c" names parameter c - 37
constexpr int kLongFormBias = 37;

// Placeholder rules of the fill routines.
constexpr int kRuleFirstOnly = 1;          // FillSnip1: the first "%1" only
constexpr int kRuleEvery = 2;              // FillSnip2, FillSnip3, FillSnipN

std::optional<TextManager> g_Instance;
TextPage g_Pages[kTextPages];

using bytes::Get16;

[[noreturn]] void Fail(int line) { FatalLine(kWhere, line); }

uint8_t BlockNumber(TextRef ref) { return static_cast<uint8_t>(ref >> 8); }
uint8_t IndexOf(TextRef ref) { return static_cast<uint8_t>(ref & 0xFF); }

TextPage* AsPage(uint8_t* block) { return reinterpret_cast<TextPage*>(block); }

const EquateEntry* EntriesOf(const uint8_t* table) {
    return reinterpret_cast<const EquateEntry*>(table + kEquateEntriesAt);
}

// Entries of a list block: rows x columns.
uint32_t ListEntries(const uint8_t* block) {
    return (block[textblock::kHighest] + 1u) * Get16(block + textblock::kColumns);
}

// Whether a loaded file is long enough for the layout of its type.
bool Usable(const uint8_t* data, uint32_t size) {
    if (data == nullptr || size <= textblock::kHighest) return false;
    switch (data[textblock::kType]) {
    case kPlainTexts:
    case kTemplates:
    case kSequences:
        return size >= textblock::kTexts;
    case kTextList:
        return size >= textblock::kEntries &&
               (size - textblock::kEntries) / 2 >= ListEntries(data);
    default:
        return true;
    }
}

// The placeholder at `at` (a percent sign): its parameter number and length,
// or parameter 0 when the percent sign is an ordinary character. With n
// above 9 the long form "%0c" names parameter c - 37.
struct Placeholder {
    int parameter = 0;
    int length = 1;
};

Placeholder Recognise(const char* at, int n) {
    char c = at[1];
    if (c >= '1' && c <= '9' && c - '0' <= n) return {c - '0', 2};
    if (c == '0' && n > kLongFormParameters && at[2] != '\0') {
        int p = static_cast<unsigned char>(at[2]) - kLongFormBias;
        if (p >= 1 && p <= n) return {p, 3};
    }
    return {};
}

// Copies the template into `out` (or only measures it when `out` is null)
// with its placeholders replaced; returns the length written.
std::size_t FillTemplate(const char* text, int n, const std::string* params, int rule, char* out) {
    std::size_t length = 0;
    bool firstUsed = false;
    auto put = [&](const char* s, std::size_t count) {
        if (out != nullptr) std::memcpy(out + length, s, count);
        length += count;
    };
    for (const char* p = text; *p != '\0';) {
        Placeholder h = *p == '%' ? Recognise(p, n) : Placeholder{};
        if (h.parameter != 0 && rule == kRuleFirstOnly && firstUsed) h = {};
        if (h.parameter == 0) {
            put(p, 1);
            ++p;
            continue;
        }
        firstUsed = true;
        const std::string& s = params[h.parameter - 1];
        put(s.data(), s.size());
        p += h.length;
    }
    return length;
}

}  // namespace

TextManager* g_TextManager = nullptr;
std::vector<PrintedText>* g_PrintLog = nullptr;
PrintWatch* g_PrintWatch = nullptr;

// --- Construction -----------------------------------------------------------------

TextManager::TextManager() {
    for (int i = 0; i < kTextPages; ++i)
        blocks[kDynamicPage + i] = reinterpret_cast<uint8_t*>(&g_Pages[i]);
    dynamicPage = &g_Pages[0];
    InstallEquateTables();
}

// Every page's texts are the manager's own copies: they go with it (a
// module ended after a fatal report mid-text would otherwise keep them).
TextManager::~TextManager() {
    for (TextPage& page : g_Pages)
        for (char*& text : page.texts) {
            delete[] text;
            text = nullptr;
        }
    onDemand.reset();
}

namespace {
EquateTables g_EquateTables;
}  // namespace

void SetEquateTables(const EquateTables& tables) { g_EquateTables = tables; }

void TextManager::InstallEquateTables() {
    blocks[kConstantEquates] = static_cast<uint8_t*>(g_EquateTables.constants);
    blocks[kAddressEquates] = static_cast<uint8_t*>(g_EquateTables.addresses);
    blocks[kOffsetEquates] = static_cast<uint8_t*>(g_EquateTables.offsets);
}

void InitTextModule() {
    g_TextManager = nullptr;
    g_Instance.reset();
    for (TextPage& page : g_Pages) page = TextPage{};
    g_Pages[0].state = kPageTaken;                                          // the dynamic page
    g_Pages[BlockNumber(kOwnPermanentPage) - kDynamicPage].state = kPageTaken;  // the manager's own
    g_Instance.emplace();
    g_TextManager = &*g_Instance;
}

void DoneTextModule() {
    g_TextManager = nullptr;
    g_Instance.reset();
}

// --- Blocks and addresses ------------------------------------------------------------

uint8_t* TextManager::GetBlock(TextRef ref) {
    if (blocks[BlockNumber(ref)] != nullptr) return blocks[BlockNumber(ref)];
    if (ref > kHighestFileText) Fail(kLineBlockRange);
    uint16_t file = static_cast<uint16_t>(kTextBlockFiles + BlockNumber(ref));
    if (onDemandFile != file || !onDemand) {
        // Only one file block is held; the released one stays in the file cache.
        onDemand.reset();
        onDemandFile = 0xFFFF;
        onDemand.emplace(file);
        onDemandFile = file;
    }
    return Usable(onDemand->Data(), onDemand->Size()) ? onDemand->Data() : nullptr;
}

uint32_t TextManager::BlockBytes(const uint8_t* block) const {
    if (onDemand && block == onDemand->Data()) return onDemand->Size();
    return 0;
}

// The type of a block, 0 for none. A block file can carry only the types
// that files hold: a page or an equate table type read from a file would
// make the file's own bytes pass for addresses, so it counts as no known
// type and ends in the report for an unknown block.
static bool FileType(uint8_t type) {
    return type == kPlainTexts || type == kTemplates || type == kTextList || type == kSequences;
}

uint8_t TextManager::TypeOf(const uint8_t* block) const {
    if (block == nullptr) return 0;
    uint8_t type = block[textblock::kType];
    if (onDemand && block == onDemand->Data() && !FileType(type)) return 0;
    return type;
}

// The text of a type-1 or type-2 block: the index must be one the block
// holds, and the text must end inside the block.
const char* TextManager::TextInBlock(const uint8_t* block, uint32_t size, uint8_t index, int line) {
    if (index > block[textblock::kHighest]) Refuse(line, FileRef(block, index), kAnyText);
    uint32_t at = textblock::kTexts + Get16(block + textblock::kOffsets + 2u * index);
    if (at >= size || std::memchr(block + at, '\0', size - at) == nullptr)
        Refuse(line, FileRef(block, index), kAnyText);
    return reinterpret_cast<const char*>(block + at);
}

// --- Damaged text files -----------------------------------------------------------------

namespace {

const char* const kKindAsked[] = {"a text", "a plain text", "a template", "a list", "a page", "a sequence"};
const char* const kKindHeld[] = {"texts", "plain texts", "templates", "lists", "a page", "sequences"};

// What keeps the block of a text file from giving text `ref` as `asked`.
std::string BlockFault(const uint8_t* block, uint32_t size, TextRef ref, uint8_t asked) {
    if (block == nullptr || size <= textblock::kHighest) return "it is shorter than its header";
    const uint8_t type = block[textblock::kType];
    if (!FileType(type)) return Formatted("its type %d is none of a text file's", type);
    if (!Usable(block, size)) return Formatted("it is shorter than its table of %s", kKindHeld[type]);
    const uint8_t highest = block[textblock::kHighest];
    if (IndexOf(ref) > highest)
        return Formatted("it holds texts up to %04X, and text %04X is asked for", (ref & 0xFF00u) | highest, ref);
    const bool text = type == kPlainTexts || type == kTemplates;
    if (asked == kAnyText ? !text : type != asked)
        return Formatted("text %04X is asked for as %s, and it holds %s", ref, kKindAsked[asked], kKindHeld[type]);
    if (text) {
        const uint32_t at = textblock::kTexts + Get16(block + textblock::kOffsets + 2u * IndexOf(ref));
        if (at >= size || std::memchr(block + at, '\0', size - at) == nullptr)
            return Formatted("text %04X runs past its end", ref);
    }
    if (type == kSequences) return Formatted("sequence %04X does not end inside it", ref);
    return Formatted("text %04X cannot be used", ref);
}

}  // namespace

TextRef TextManager::FileRef(const uint8_t* block, uint8_t index) const {
    if (!onDemand || block != onDemand->Data() || onDemandFile < kTextBlockFiles) return kNoText;
    return static_cast<TextRef>(((onDemandFile - kTextBlockFiles) << 8) | index);
}

void TextManager::Refuse(int line, TextRef ref, uint8_t asked, const std::string& what) {
    const auto file = static_cast<uint16_t>(kTextBlockFiles + BlockNumber(ref));
    if (ref == kNoText || ref > kHighestFileText || blocks[BlockNumber(ref)] != nullptr || !onDemand ||
        onDemandFile != file)
        Fail(line);
    RefuseDataFile(kWhere, line, file,
                   what.empty() ? BlockFault(onDemand->Data(), onDemand->Size(), ref, asked) : what);
}

char* TextManager::TextAddress(uint8_t* block, uint8_t index) {
    if (block == nullptr) return nullptr;
    switch (TypeOf(block)) {
    case kPlainTexts:
    case kTemplates:
        return const_cast<char*>(TextInBlock(block, BlockBytes(block), index, kLineTextAddress));
    case kPageType:
        return AsPage(block)->texts[index];
    default:
        Refuse(kLineTextAddress, FileRef(block, index), kAnyText);
    }
}

char* TextManager::GetString(TextRef ref) { return TextAddress(GetBlock(ref), IndexOf(ref)); }

bool TextManager::Holds(TextRef ref) {
    if (ref > kHighestFileText || !g_FileManager.Names(static_cast<uint16_t>(kTextBlockFiles + BlockNumber(ref))))
        return false;
    const uint8_t* block = GetBlock(ref);
    const uint8_t type = TypeOf(block);
    if (!FileType(type) || IndexOf(ref) > block[textblock::kHighest]) return false;
    if (type != kPlainTexts && type != kTemplates) return true;
    const uint32_t size = BlockBytes(block);
    const uint32_t at = textblock::kTexts + Get16(block + textblock::kOffsets + 2u * IndexOf(ref));
    return at < size && std::memchr(block + at, '\0', size - at) != nullptr;
}

uint8_t* TextManager::BlockOf(TextRef ref) {
    uint8_t* block = blocks[BlockNumber(ref)];
    if (block == nullptr) Fail(kLineNotResident);
    return block;
}

// --- Dynamic texts --------------------------------------------------------------------

TextRef TextManager::NewDynamicText(std::size_t length, char** address) {
    char** slots = dynamicPage->texts;
    char** free = std::find(slots, slots + kPageSlots, nullptr);
    if (free == slots + kPageSlots) Fail(kLineDynamicFull);
    *free = new char[length];
    *address = *free;
    return static_cast<TextRef>((kDynamicPage << 8) | (free - slots));
}

void TextManager::FreeDynamic(TextRef ref) {
    if (BlockNumber(ref) != kDynamicPage) return;
    char*& text = dynamicPage->texts[IndexOf(ref)];
    delete[] text;
    text = nullptr;
}

TextRef TextManager::StringText(const char* string) {
    std::size_t length = std::strlen(string) + 1;
    char* text = nullptr;
    TextRef ref = NewDynamicText(length, &text);
    std::memcpy(text, string, length);
    return ref;
}

// --- Snippets ---------------------------------------------------------------------------

TextRef TextManager::Snip0(TextRef ref) {
    uint8_t* block = GetBlock(ref);
    if (block == nullptr) Refuse(kLineSnip0NoBlock, ref, kPlainTexts);
    if (block[textblock::kType] != kPlainTexts) Refuse(kLineSnip0NotPlain, ref, kPlainTexts);
    if (block[textblock::kParameters] != 0)
        Refuse(kLineSnip0Parameters, ref, kPlainTexts,
               Formatted("its plain texts take %d parameters", block[textblock::kParameters]));
    return CopySnip0(ref);
}

uint8_t* TextManager::CheckSnipN(TextRef ref, int n) {
    uint8_t* block = GetBlock(ref);
    if (block == nullptr) Refuse(kLineSnipNNoBlock, ref, kTemplates);
    if (block[textblock::kType] != kTemplates) Refuse(kLineSnipNNotTemplate, ref, kTemplates);
    if (block[textblock::kParameters] != n)
        Refuse(kLineSnipNParameters, ref, kTemplates,
               Formatted("its templates take %d parameters, and template %04X is given %d",
                         block[textblock::kParameters], ref, n));
    return block;
}

TextRef TextManager::SnipList(TextRef t, int n, const TextRef* params) {
    CheckSnipN(t, n);
    switch (n) {
    case 1: return FillSnip1(t, params[0]);
    case 2: return FillSnip2(t, params[0], params[1]);
    case 3: return FillSnip3(t, params[0], params[1], params[2]);
    default: return FillSnipN(t, n, params);
    }
}

TextRef TextManager::Snip1(TextRef t, TextRef p1) {
    const TextRef p[] = {p1};
    return SnipList(t, 1, p);
}
TextRef TextManager::Snip2(TextRef t, TextRef p1, TextRef p2) {
    const TextRef p[] = {p1, p2};
    return SnipList(t, 2, p);
}
TextRef TextManager::Snip3(TextRef t, TextRef p1, TextRef p2, TextRef p3) {
    const TextRef p[] = {p1, p2, p3};
    return SnipList(t, 3, p);
}
TextRef TextManager::Snip4(TextRef t, TextRef p1, TextRef p2, TextRef p3, TextRef p4) {
    const TextRef p[] = {p1, p2, p3, p4};
    return SnipList(t, 4, p);
}
TextRef TextManager::Snip5(TextRef t, TextRef p1, TextRef p2, TextRef p3, TextRef p4, TextRef p5) {
    const TextRef p[] = {p1, p2, p3, p4, p5};
    return SnipList(t, 5, p);
}
TextRef TextManager::Snip6(TextRef t, TextRef p1, TextRef p2, TextRef p3, TextRef p4, TextRef p5,
                           TextRef p6) {
    const TextRef p[] = {p1, p2, p3, p4, p5, p6};
    return SnipList(t, 6, p);
}
TextRef TextManager::Snip7(TextRef t, TextRef p1, TextRef p2, TextRef p3, TextRef p4, TextRef p5,
                           TextRef p6, TextRef p7) {
    const TextRef p[] = {p1, p2, p3, p4, p5, p6, p7};
    return SnipList(t, 7, p);
}
TextRef TextManager::Snip8(TextRef t, TextRef p1, TextRef p2, TextRef p3, TextRef p4, TextRef p5,
                           TextRef p6, TextRef p7, TextRef p8) {
    const TextRef p[] = {p1, p2, p3, p4, p5, p6, p7, p8};
    return SnipList(t, 8, p);
}
TextRef TextManager::Snip9(TextRef t, TextRef p1, TextRef p2, TextRef p3, TextRef p4, TextRef p5,
                           TextRef p6, TextRef p7, TextRef p8, TextRef p9) {
    const TextRef p[] = {p1, p2, p3, p4, p5, p6, p7, p8, p9};
    return SnipList(t, 9, p);
}
TextRef TextManager::Snip10(TextRef t, TextRef p1, TextRef p2, TextRef p3, TextRef p4, TextRef p5,
                            TextRef p6, TextRef p7, TextRef p8, TextRef p9, TextRef p10) {
    const TextRef p[] = {p1, p2, p3, p4, p5, p6, p7, p8, p9, p10};
    return SnipList(t, 10, p);
}
TextRef TextManager::Snip11(TextRef t, TextRef p1, TextRef p2, TextRef p3, TextRef p4, TextRef p5,
                            TextRef p6, TextRef p7, TextRef p8, TextRef p9, TextRef p10,
                            TextRef p11) {
    const TextRef p[] = {p1, p2, p3, p4, p5, p6, p7, p8, p9, p10, p11};
    return SnipList(t, 11, p);
}
TextRef TextManager::Snip12(TextRef t, TextRef p1, TextRef p2, TextRef p3, TextRef p4, TextRef p5,
                            TextRef p6, TextRef p7, TextRef p8, TextRef p9, TextRef p10,
                            TextRef p11, TextRef p12) {
    const TextRef p[] = {p1, p2, p3, p4, p5, p6, p7, p8, p9, p10, p11, p12};
    return SnipList(t, 12, p);
}
TextRef TextManager::Snip13(TextRef t, TextRef p1, TextRef p2, TextRef p3, TextRef p4, TextRef p5,
                            TextRef p6, TextRef p7, TextRef p8, TextRef p9, TextRef p10,
                            TextRef p11, TextRef p12, TextRef p13) {
    const TextRef p[] = {p1, p2, p3, p4, p5, p6, p7, p8, p9, p10, p11, p12, p13};
    return SnipList(t, 13, p);
}
TextRef TextManager::Snip14(TextRef t, TextRef p1, TextRef p2, TextRef p3, TextRef p4, TextRef p5,
                            TextRef p6, TextRef p7, TextRef p8, TextRef p9, TextRef p10,
                            TextRef p11, TextRef p12, TextRef p13, TextRef p14) {
    const TextRef p[] = {p1, p2, p3, p4, p5, p6, p7, p8, p9, p10, p11, p12, p13, p14};
    return SnipList(t, 14, p);
}
TextRef TextManager::Snip15(TextRef t, TextRef p1, TextRef p2, TextRef p3, TextRef p4, TextRef p5,
                            TextRef p6, TextRef p7, TextRef p8, TextRef p9, TextRef p10,
                            TextRef p11, TextRef p12, TextRef p13, TextRef p14, TextRef p15) {
    const TextRef p[] = {p1, p2, p3, p4, p5, p6, p7, p8, p9, p10, p11, p12, p13, p14, p15};
    return SnipList(t, 15, p);
}

// The template's text, looked up after its parameters: a parameter from
// another block file replaces the on-demand block, while the block held now
// stays valid through the allocation of the new text.
const char* TextManager::TemplateText(TextRef t, int line) {
    uint8_t* block = GetBlock(t);
    if (block == nullptr) Refuse(line, t, kAnyText);
    uint8_t type = block[textblock::kType];
    if (type != kPlainTexts && type != kTemplates) Refuse(line, t, kAnyText);
    return TextInBlock(block, BlockBytes(block), IndexOf(t), line);
}

// The length of the new text is measured over the template as it is, so
// repeated, missing and long-form placeholders never cut it or overrun it.
TextRef TextManager::Fill(TextRef t, int n, const TextRef* params, int rule, int line) {
    std::string texts[kMostParameters];
    for (int i = 0; i < n; ++i) {
        const char* s = GetString(params[i]);
        if (s == nullptr) Refuse(line, params[i], kAnyText);
        texts[i] = s;
    }
    const char* text = TemplateText(t, line);
    std::size_t length = FillTemplate(text, n, texts, rule, nullptr);
    char* out = nullptr;
    TextRef ref = NewDynamicText(length + 1, &out);
    FillTemplate(text, n, texts, rule, out);
    out[length] = '\0';
    for (int i = 0; i < n; ++i) FreeDynamic(params[i]);
    return ref;
}

TextRef TextManager::CopySnip0(TextRef ref) { return Fill(ref, 0, nullptr, kRuleEvery, kLineCopySnip0); }

TextRef TextManager::FillSnip1(TextRef t, TextRef p1) {
    return Fill(t, 1, &p1, kRuleFirstOnly, kLineFillSnip1);
}

TextRef TextManager::FillSnip2(TextRef t, TextRef p1, TextRef p2) {
    const TextRef p[] = {p1, p2};
    return Fill(t, 2, p, kRuleEvery, kLineFillSnip2);
}

TextRef TextManager::FillSnip3(TextRef t, TextRef p1, TextRef p2, TextRef p3) {
    const TextRef p[] = {p1, p2, p3};
    return Fill(t, 3, p, kRuleEvery, kLineFillSnip3);
}

TextRef TextManager::FillSnipN(TextRef t, int n, const TextRef* params) {
    return Fill(t, std::clamp(n, 0, kMostParameters), params, kRuleEvery, kLineFillSnipN);
}

// --- Lists and names ---------------------------------------------------------------------

TextRef TextManager::ListEntryAt(uint8_t* block, int row, int column) {
    uint32_t columns = Get16(block + textblock::kColumns);
    if (column < 0 || static_cast<uint32_t>(column) >= columns) {
        const TextRef list = FileRef(block, static_cast<uint8_t>(row));
        Refuse(kLineListColumn, list, kTextList,
               Formatted("list %04X has %u columns, and column %d is asked for", list, columns, column));
    }
    if (row < 0 || row > block[textblock::kHighest])
        Refuse(kLineListRow, FileRef(block, static_cast<uint8_t>(row)), kTextList);
    return Get16(block + textblock::kEntries + 2 * (row * columns + column));
}

TextRef TextManager::CopyList(TextRef list, int n, int lineNoBlock, int lineNotList) {
    uint8_t* block = GetBlock(list);
    if (block == nullptr) Refuse(lineNoBlock, list, kTextList);
    if (block[textblock::kType] != kTextList) Refuse(lineNotList, list, kTextList);
    return Snip0(ListEntryAt(block, IndexOf(list), n));
}

TextRef TextManager::ListText(TextRef list, int n) {
    return CopyList(list, n, kLineListNoBlock, kLineListNotList);
}

TextRef TextManager::VariableText(TextRef list, int n) {
    return CopyList(list, n, kLineVariableNoBlock, kLineVariableNotList);
}

TextRef TextManager::ListRef(TextRef list, int n) {
    uint8_t* block = GetBlock(list);
    if (block == nullptr) Refuse(kLineListRefNoBlock, list, kTextList);
    if (block[textblock::kType] != kTextList) Refuse(kLineListRefNotList, list, kTextList);
    return ListEntryAt(block, IndexOf(list), n);
}

// The UID name list is a two-level table over the list's entries: the UID's
// top four bits select a row of the middle level, its middle four bits a row
// of names, its low four bits the name.
TextRef TextManager::UidRef(uint16_t uid) {
    uint8_t* block = GetBlock(kUidNameList);
    if (block == nullptr) Refuse(kLineUidNoBlock, kUidNameList, kTextList);
    if (block[textblock::kType] != kTextList) Refuse(kLineUidNotList, kUidNameList, kTextList);
    uint32_t columns = Get16(block + textblock::kColumns);
    uint32_t entries = ListEntries(block);
    auto at = [&](uint32_t position) {
        if (position >= entries)
            Refuse(kLineUidNotList, kUidNameList, kTextList,
                   Formatted("its name table leads past its %u entries for UID %04X", entries, uid));
        return Get16(block + textblock::kEntries + 2 * position);
    };
    uint16_t top = at(uid >> 8);
    if (top == kNoText) return 0;
    uint16_t middle = at(((uid & 0xFFu) >> 4) + (top & 0xFFu) * columns);
    if (middle == kNoText) return 0;
    uint16_t name = at((uid & 0xFu) + columns * (middle & 0xFFu));
    return name == kNoText ? 0 : name;
}

TextRef TextManager::UidNumberText(uint16_t uid) {
    char text[16];
    std::snprintf(text, sizeof text, "(UID%04x)", static_cast<unsigned>(uid));
    return StringText(text);
}

TextRef TextManager::UidText(uint16_t uid) {
    TextRef name = UidRef(uid);
    return name != 0 ? Snip0(name) : UidNumberText(uid);
}

// --- Numbers ------------------------------------------------------------------------------

TextRef TextManager::NumberText(int32_t value, int minWidth, int style) {
    std::string text;
    std::string digits = std::to_string(wrap::Abs32(value));
    if (style == kStyleSigned) {
        text += value < 0 ? '-' : '+';
    } else {
        // Any style shows a negative figure: the minus sign counts toward the
        // width and stands before zeros, after blanks.
        std::string sign = value < 0 ? "-" : "";
        int fill = minWidth - static_cast<int>(sign.size() + digits.size());
        if (style == kStyleZeroFill) text += sign;
        if (fill > 0) text.append(fill, style == kStyleZeroFill ? '0' : ' ');
        if (style != kStyleZeroFill) text += sign;
    }
    text += digits;
    if (style == kStyleOrdinal) {
        char last = digits.back();
        bool teen = digits.size() >= 2 && digits[digits.size() - 2] == '1';
        if (g_Settings.firstUnitDivisor == kFullStopLocale) text += '.';
        else if (!teen && last == '1') text += "st";
        else if (!teen && last == '2') text += "nd";
        else if (!teen && last == '3') text += "rd";
        else text += "th";
    }
    return StringText(text.c_str());
}

// --- Permanent texts ---------------------------------------------------------------------

TextRef TextManager::MakePermanent(uint16_t* ownerPage, TextRef ref) {
    if (*ownerPage == 0) {
        int page = kFirstPermanentPage;
        while (page <= kLastPermanentPage && AsPage(blocks[page])->state != kPageFree) ++page;
        if (page > kLastPermanentPage) Fail(kLineNoFreePage);
        AsPage(blocks[page])->state = kPageTaken;
        *ownerPage = static_cast<uint16_t>(page << 8);
    }
    uint8_t pageNumber = BlockNumber(*ownerPage);
    uint8_t* block = blocks[pageNumber];
    if (block == nullptr || pageNumber == kDynamicPage || block[textblock::kType] != kPageType)
        Fail(kLineNotPermanent);
    char** slots = AsPage(block)->texts;
    char** free = std::find(slots, slots + kPageSlots, nullptr);
    const char* source = GetString(ref);
    if (free == slots + kPageSlots || source == nullptr) Fail(kLineNotPermanent);
    std::size_t length = std::strlen(source) + 1;
    *free = new char[length];
    std::memcpy(*free, source, length);
    FreeDynamic(ref);
    return static_cast<TextRef>((pageNumber << 8) | (free - slots));
}

void TextManager::FreePermanent(TextRef ref) {
    uint8_t* block = blocks[BlockNumber(ref)];
    if (block == nullptr || BlockNumber(ref) == kDynamicPage || block[textblock::kType] != kPageType)
        Fail(kLineFreeNotPage);
    char*& text = AsPage(block)->texts[IndexOf(ref)];
    if (text == nullptr) Fail(kLineFreeEmptySlot);
    delete[] text;
    text = nullptr;
}

void TextManager::FreePermPage(uint16_t* ownerPage) {
    if (*ownerPage == 0) return;
    uint8_t pageNumber = BlockNumber(*ownerPage);
    uint8_t* block = blocks[pageNumber];
    if (block == nullptr || pageNumber == kDynamicPage || block[textblock::kType] != kPageType)
        Fail(kLineFreeNotPage);
    TextPage* page = AsPage(block);
    for (char*& text : page->texts) {
        delete[] text;
        text = nullptr;
    }
    page->state = kPageFree;
    *ownerPage = 0;
}

// --- Equates, sequences and the convlist interpreter ----------------------------------

TextRef TextManager::BuildText(TextRef ref) {
    uint8_t* block = GetBlock(ref);
    uint8_t type = TypeOf(block);
    if (type == kPlainTexts) return Snip0(ref);
    if (type != kSequences) Refuse(kLineUnknownClass, ref, kSequences);
    // The copy stops at the block's end and at the room of the copy.
    uint8_t index = IndexOf(ref);
    if (index > block[textblock::kHighest]) Refuse(kLineTextAddress, ref, kSequences);
    uint32_t size = BlockBytes(block);
    uint32_t at = textblock::kSequenceStart + 2u * Get16(block + textblock::kOffsets + 2u * index);
    TextRef sequence[kSequenceRoom];
    int count = 0;
    while (count < kSequenceRoom && at + 2 <= size) {
        sequence[count] = Get16(block + at);
        at += 2;
        if (sequence[count++] == kNoText) break;
    }
    if (count == 0 || sequence[count - 1] != kNoText) Refuse(kLineSequenceEnd, ref, kSequences);
    const TextRef* cursor = sequence;
    return RunSequence(cursor);
}

TextRef TextManager::RunSequence(const TextRef*& cursor) {
    TextRef text = ConvList(cursor);
    if (*cursor != kNoText) Fail(kLineSequenceEnd);
    return text;
}

// A 0xFFFF element met by the interpreter or by GetVal is fatal (no block
// holds it, no equate is numbered so), so the cursor never passes the end of
// the sequence.
TextRef TextManager::ConvList(const TextRef*& cursor) {
    TextRef ref = *cursor;
    uint8_t* block = GetBlock(ref);
    uint8_t type = TypeOf(block);
    switch (type) {
    case kPlainTexts:
        ++cursor;
        return Snip0(ref);
    case kTemplates: {
        int n = block[textblock::kParameters];
        if (n == 0) {
            // A template without parameters is copied as it is: Snip0 would
            // refuse it for not being a plain text.
            ++cursor;
            return CopySnip0(ref);
        }
        if (n <= kMostParameters) {
            ++cursor;
            TextRef params[kMostParameters];
            for (int i = 0; i < n; ++i) params[i] = ConvList(cursor);
            return SnipList(ref, n, params);
        }
        ++cursor;  // more than 15 parameters: passed over like a list
        return ValueText(GetVal(cursor));
    }
    case kTextList:
        ++cursor;
        return ValueText(GetVal(cursor));
    case kAddressTable:
    case kConstantTable:
        return ValueText(GetVal(cursor));
    case kOffsetTable:
        Fail(kLineOffsetFirst);
    default:
        Fail(kLineUnknownClass);
    }
}

TextRef TextManager::ValueText(const GetRetVal& value) {
    if (value.style == kStylePointer) Fail(kLinePrintPointer);
    if (value.style == kStyleUidName) return UidText(static_cast<uint16_t>(value.value));
    return NumberText(value.value, value.minWidth, value.style);
}

const uint8_t* TextManager::EquateBlock(uint8_t block, uint8_t type, int line) {
    const uint8_t* table = BlockOf(static_cast<TextRef>(block << 8));
    if (table[0] != type) Fail(line);
    return table;
}

namespace {

bool PointerKind(const EquateEntry& e) {
    return e.position == kKindPosition &&
           (e.widthOrKind == kAccessAddress || e.widthOrKind == kAccessPointer);
}

// Reads an equate entry's value at `at`. A bit field reads only the bytes
// that hold it (the whole 32 bits when it is that wide, without shifting
// past the word), so a field at the end of a variable never reads beyond it.
GetRetVal ReadEquate(const EquateEntry& e, uint8_t* at, int lineKind, int lineForm) {
    GetRetVal r;
    r.minWidth = e.minWidth;
    r.style = e.style;
    if (e.position + e.widthOrKind < 32) {
        int width = e.widthOrKind + 1;
        int bytes = (e.position + width + 7) / 8;
        uint32_t word = 0;
        for (int i = 0; i < bytes; ++i) word |= static_cast<uint32_t>(at[i]) << (8 * i);
        uint32_t mask = width == 32 ? 0xFFFFFFFFu : (1u << width) - 1;
        r.value = static_cast<int32_t>((word >> e.position) & mask);
        return r;
    }
    if (e.position != kKindPosition) FatalLine(kWhere, lineForm);
    switch (e.widthOrKind) {
    case kAccessAddress:
    case kAccessPointer:
        r.pointer = at;
        r.style = kStylePointer;
        return r;
    case kAccessWord32:
        r.value = static_cast<int32_t>(at[0] | at[1] << 8 | at[2] << 16 |
                                       static_cast<uint32_t>(at[3]) << 24);
        return r;
    case kAccessWord16:
    case kAccessValue16:
        r.value = Get16(at);
        return r;
    default:
        FatalLine(kWhere, lineKind);
    }
}

}  // namespace

GetRetVal TextManager::GetVal(const TextRef*& cursor) {
    const uint8_t* constants = EquateBlock(kConstantEquates, kConstantTable, kLineConstantType);
    const uint8_t* addresses = EquateBlock(kAddressEquates, kAddressTable, kLineAddressType);
    const uint8_t* offsets = EquateBlock(kOffsetEquates, kOffsetTable, kLineOffsetType);
    TextRef ref = *cursor;
    if (ref < kFirstEquate || ref > kLastEquate) Fail(kLineEquateRange);
    uint8_t block = BlockNumber(ref);
    uint8_t index = IndexOf(ref);
    if (block == kConstantEquates && index < constants[2]) {
        const EquateEntry& e = EntriesOf(constants)[index];
        ++cursor;
        GetRetVal r;
        r.value = e.number;
        r.minWidth = e.minWidth;
        r.style = e.style;
        return r;
    }
    if (block != kAddressEquates || index >= addresses[2]) Fail(kLineNotEquate);
    const EquateEntry& variable = EntriesOf(addresses)[index];
    ++cursor;
    // A variable the program does not have cannot be read; a pointer to it
    // is refused when an offset equate would go through it.
    if (variable.address == nullptr && !PointerKind(variable)) Fail(kLineNullAddress);
    GetRetVal r = ReadEquate(variable, variable.address, kLineAddressKind, kLineAddressForm);
    // A pointer result (style 4) takes offset equates until a value results.
    while (r.style == kStylePointer) {
        TextRef next = *cursor;
        if (BlockNumber(next) != kOffsetEquates || IndexOf(next) >= offsets[2]) Fail(kLineEquateRange);
        if (r.pointer == nullptr) Fail(kLineNullPointer);
        const EquateEntry& field = EntriesOf(offsets)[IndexOf(next)];
        ++cursor;
        r = ReadEquate(field, r.pointer + field.number, kLineOffsetKind, kLineOffsetForm);
    }
    return r;
}

// --- Layout and printing ------------------------------------------------------------------

namespace {

// What the bytes at a point of a text mean to the layout.
enum class Piece { End, Glyph, Blank, HardBlank, Tab, Break, Nothing };

struct Step {
    Piece piece;
    int character;
    int length;
};

// An escape pair stands for its meaning, and two escape characters for one
// printed (a path escaped for the printer keeps its single backslashes); an
// escape character before any other character is printed as it is.
// Characters below the blank are not glyphs and take no room.
Step NextStep(const char* p, int escape) {
    int c = static_cast<unsigned char>(p[0]);
    if (c == 0) return {Piece::End, 0, 0};
    if (c == escape) {
        switch (p[1]) {
        case 'n': return {Piece::Break, 0, 2};
        case 't': return {Piece::Tab, 0, 2};
        case 's':
        case ' ': return {Piece::HardBlank, 0, 2};
        default:
            if (static_cast<unsigned char>(p[1]) == c) return {Piece::Glyph, c, 2};
            break;
        }
    }
    if (c == ' ') return {Piece::Blank, c, 1};
    if (c > ' ') return {Piece::Glyph, c, 1};
    return {Piece::Nothing, 0, 1};
}

int32_t NextTabStop(int32_t x) { return (x / kTabStep + 1) * kTabStep; }

int32_t LineSpacing(uint16_t style) {
    int value = (style & textstyle::kSpacing) >> textstyle::kSpacingShift;
    switch (value) {
    case 2: return 80;
    case 4: return 160;
    case 6: return 320;
    case 7: return -160;
    default: return 0;  // 5 and the values without a meaning add nothing
    }
}

int32_t SpaceWidth(int32_t blank, uint16_t style) {
    switch (style >> textstyle::kSpaceShift) {
    case 1: return 2 * blank;
    case 2: return blank / 2;
    case 3: return 0;
    default: return blank;
    }
}

// One line as the walk finds it: where it ends, where the next begins, its
// width and the blanks inside it.
struct LineEnd {
    const char* end = nullptr;
    const char* next = nullptr;
    int32_t width = 0;
    int32_t gaps = 0;
    bool paragraphEnd = false;
    bool textEnd = false;
};

// A line ends at the last blank before the width is passed, at a forced
// break or at the end of the text.
LineEnd MeasureLine(Window& window, const char* start, int32_t boxWidth, int32_t spaceWidth, int32_t extra,
                    int escape) {
    LineEnd line;
    const char* cut = nullptr;  // the last blank: the line's break opportunity
    int32_t cutWidth = 0;
    int32_t cutGaps = 0;
    for (const char* p = start;;) {
        Step step = NextStep(p, escape);
        switch (step.piece) {
        case Piece::End:
            line.end = line.next = p;
            line.textEnd = true;
            return line;
        case Piece::Break:
            line.end = p;
            line.next = p + step.length;
            line.paragraphEnd = true;
            return line;
        case Piece::Tab:
            line.width = NextTabStop(line.width);
            if (line.width > boxWidth) Fail(kLineTabBeyondBox);
            break;
        case Piece::Blank:
            cut = p;
            cutWidth = line.width;
            cutGaps = line.gaps++;
            line.width += spaceWidth;
            break;
        case Piece::HardBlank:
            line.width += spaceWidth;
            break;
        case Piece::Glyph:
            line.width += window.CharWidth(step.character) + extra;
            break;
        case Piece::Nothing:
            break;
        }
        if (line.width > boxWidth) {
            if (cut == nullptr) Fail(kLineWordTooWide);
            line.end = cut;
            line.next = cut + 1;
            line.width = cutWidth;
            line.gaps = cutGaps;
            return line;
        }
        p += step.length;
    }
}

}  // namespace

// Records beyond `capacity` are counted, never written, so a long text
// cannot overrun the caller's records.
int TextManager::BreakLines(TextLine* records, int capacity, Window& window, const char* string,
                            int32_t boxWidth, int32_t spaceWidth, int32_t extra, int escape) {
    int count = 0;
    for (const char* start = string;; ++count) {
        LineEnd line = MeasureLine(window, start, boxWidth, spaceWidth, extra, escape);
        if (count < capacity) {
            int32_t words = line.gaps + 1;
            records[count] = {line.width, static_cast<int32_t>(line.end - start),
                              line.paragraphEnd ? ~words : words, start};
        }
        if (line.textEnd) return count + 1;
        start = line.next;
    }
}

VirtualPoint TextManager::DrawLines(const TextLine* records, Window& window, int count, VirtualPoint position,
                                    VirtualPoint box, uint16_t style, int32_t lineHeight, int32_t spaceWidth,
                                    int32_t extra, int escape) {
    int32_t baseline = 0;
    int32_t fontHeight = 0;
    window.FontMetrics(nullptr, &baseline, &fontHeight);
    int placement = (style & textstyle::kPlacement) >> textstyle::kPlacementShift;
    VirtualPoint endPoint = position;
    int32_t top = position.y;
    for (int i = 0; i < count; ++i) {
        const TextLine& line = records[i];
        int32_t x = position.x;
        int32_t share = 0;
        int32_t rest = 0;
        if (placement == textstyle::kCentred) x += box.x / 2 - line.width / 2;
        if (placement == textstyle::kRight) x += box.x - line.width;
        // A line ended by a forced break (its word count complemented) and a
        // line of one word stay left-placed; every other line is spread.
        if (placement == textstyle::kJustified && line.words > 1 && box.x > line.width) {
            share = (box.x - line.width) / (line.words - 1);
            rest = (box.x - line.width) % (line.words - 1);
        }
        const int32_t lineStart = x;
        const char* end = line.start + line.characters;
        if (g_PrintWatch != nullptr && line.characters > 0)
            g_PrintWatch->Line(window, records[0].start, line, {x, share > 0 ? box.x : line.width, top, fontHeight},
                               {position.x, box.x, position.y, box.y});
        for (const char* p = line.start; p < end;) {
            Step step = NextStep(p, escape);
            if (step.piece == Piece::End) break;
            switch (step.piece) {
            case Piece::Glyph:
                window.SetTextPos(x, top + baseline);
                window.DrawChar(step.character);
                x += window.CharWidth(step.character) + extra;
                break;
            case Piece::Blank:
                x += spaceWidth + share;
                if (rest > 0) {
                    ++x;
                    --rest;
                }
                break;
            case Piece::HardBlank:
                x += spaceWidth;
                break;
            case Piece::Tab:
                x = lineStart + NextTabStop(x - lineStart);
                break;
            default:
                break;
            }
            p += step.length;
        }
        endPoint = {x, top};
        top += lineHeight;
    }
    return endPoint;
}

namespace {
void Misfit(Window& window, const char* string, VirtualPoint position, VirtualPoint box, const char* why) {
    if (g_PrintWatch != nullptr) g_PrintWatch->Misfit(window, string, {position.x, box.x, position.y, box.y}, why);
}
}  // namespace

VirtualPoint& TextManager::PrintString(VirtualPoint& end, Window& window, VirtualPoint position, VirtualPoint box,
                                       uint16_t style, const char* string) {
    if (g_PrintLog != nullptr) g_PrintLog->push_back({printingRef, string, position, box, style});
    printingRef = kNoText;

    const int32_t margin = textstyle::kMarginStep * (style & textstyle::kMargin);
    position.x += margin;
    position.y += margin;
    box.x = std::max(0, box.x - 2 * margin);
    box.y = std::max(0, box.y - 2 * margin);
    int32_t fontHeight = 0;
    window.FontMetrics(nullptr, nullptr, &fontHeight);
    const int32_t lineHeight = fontHeight + LineSpacing(style);
    const int32_t space = SpaceWidth(window.CharWidth(' '), style);
    const int escape = (style & textstyle::kNoEscape) != 0 ? kNoEscapeCharacter : kEscapeCharacter;
    const int32_t extra = (style & textstyle::kExtraBits) == textstyle::kExtraValue ? textstyle::kExtraUnits : 0;

    if ((style & textstyle::kSingleLine) != 0) {
        if ((style & textstyle::kSingleNeedsWidth) != 0 && box.x == 0) Fail(kLineSingleNoWidth);
        if (box.x > 0) {
            if (BreakLines(lines, kMostLines, window, string, box.x, space, extra, escape) != 1)
                Misfit(window, string, position, box, "cut at its box's width");
        } else if (BreakLines(lines, kMostLines, window, string, kSingleLineWidth, space, extra, escape) != 1) {
            Fail(kLineSingleTooLong);
        }
        if (box.y > 0) position.y += (box.y - lineHeight) / 2;
        end = DrawLines(lines, window, 1, position, box, style, lineHeight, space, extra, escape);
        return end;
    }

    if (box.x == 0 || box.y == 0) Fail(kLineBoxEmpty);
    int count = BreakLines(lines, kMostLines, window, string, box.x, space, extra, escape);
    int fit = lineHeight > 0 ? box.y / lineHeight : count;
    int drawn = std::min({count, fit, kMostLines});
    end = DrawLines(lines, window, drawn, position, box, style, lineHeight, space, extra, escape);
    if (drawn < count) {
        end.x = kTextLeftOut;
        Misfit(window, string, position, box,
               drawn == 0 ? "nothing drawn: its font is taller than its box" : "lines left out of its box");
    }
    return end;
}

int TextManager::LineCount(Window& window, const char* string, int32_t boxWidth, uint16_t style) {
    const int32_t width = std::max(0, boxWidth - 2 * textstyle::kMarginStep * (style & textstyle::kMargin));
    const int32_t space = SpaceWidth(window.CharWidth(' '), style);
    const int escape = (style & textstyle::kNoEscape) != 0 ? kNoEscapeCharacter : kEscapeCharacter;
    const int32_t extra = (style & textstyle::kExtraBits) == textstyle::kExtraValue ? textstyle::kExtraUnits : 0;
    TextLine records[kMostLines];
    return BreakLines(records, kMostLines, window, string, width, space, extra, escape);
}

VirtualPoint& TextManager::PrintRef(TextRef ref, const char* string, VirtualPoint& end, Window& window,
                                    VirtualPoint position, VirtualPoint box, uint16_t style) {
    printingRef = ref;
    return PrintString(end, window, position, box, style, string);
}

VirtualPoint& TextManager::Print(VirtualPoint& end, Window& window, VirtualPoint position, VirtualPoint box,
                                 uint16_t style, TextRef ref) {
    return PrintText(end, window, position, box, style, ref);
}

VirtualPoint& TextManager::PrintText(VirtualPoint& end, Window& window, VirtualPoint position, VirtualPoint box,
                                     uint16_t style, TextRef ref) {
    const char* string = GetString(ref);
    if (string == nullptr) Refuse(kLinePrintNoString, ref, kAnyText);
    PrintRef(ref, string, end, window, position, box, style);
    FreeDynamic(ref);
    return end;
}

// A plain text is printed where it lies in its block.
VirtualPoint& TextManager::PrintSnip0(TextRef ref, VirtualPoint& end, Window& window, VirtualPoint position,
                                      VirtualPoint box, uint16_t style) {
    uint8_t* block = GetBlock(ref);
    if (block == nullptr || block[textblock::kType] != kPlainTexts) Refuse(kLinePrintNotPlain, ref, kPlainTexts);
    return PrintRef(ref, TextAddress(block, IndexOf(ref)), end, window, position, box, style);
}

VirtualPoint& TextManager::PrintSimple(TextRef ref, VirtualPoint& end, Window& window, VirtualPoint position,
                                       VirtualPoint box, uint16_t style) {
    uint8_t* block = GetBlock(ref);
    uint8_t type = TypeOf(block);
    if (type == kPlainTexts) return PrintSnip0(ref, end, window, position, box, style);
    if (type == kPageType) return PrintText(end, window, position, box, style, ref);
    Refuse(kLinePrintSimple, ref, kPlainTexts);
}
