// Character-set files: loading, the check of their records against the
// file, and the glyph of a character.
#include "graphics/charset.h"

#include "H/bytes.h"
#include "files/fileblk.h"
#include "files/fileman.h"
#include "general/doserror.h"
#include "graphics/wrapper.h"

namespace charset {
namespace {

// The fix-up belongs to the screen record's module and reports as it.
using wrapper::kWhere;
using wrapper::kLineCharSet;

using bytes::Get32;

// FixupCharSet: the record table must lie inside the file and every
// record's rows must start inside the packed data. The offsets stay as
// they are; a glyph's address is worked out when it is drawn.
void FixupCharSet(CharSet& set, const uint8_t* data, uint32_t size) {
    if (data == nullptr || size < kHeaderBytes)
        RefuseDataFile(kWhere, kLineCharSet, "it is shorter than its 8-byte header");
    int32_t count = bytes::Get16(data + kCountOffset);
    uint32_t table = kHeaderBytes + static_cast<uint32_t>(count) * kRecordBytes;
    if (table > size) RefuseDataFile(kWhere, kLineCharSet, Formatted("its %d glyph records reach past its end", count));
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* r = data + kHeaderBytes + i * kRecordBytes;
        if (Get32(r + 4) > size - table)
            RefuseDataFile(kWhere, kLineCharSet, Formatted("the rows of glyph %d start past its end", i));
    }
    set.data = data;
    set.end = data + size;
    set.count = count;
    set.type = data[kTypeOffset];
}

}  // namespace

Glyph CharSet::At(int32_t index) const {
    Glyph g;
    if (data == nullptr || index < 0 || index >= count) return g;
    const uint8_t* r = data + kHeaderBytes + index * kRecordBytes;
    g.rowOffset = static_cast<int8_t>(r[0]);
    g.advance = static_cast<int8_t>(r[1]);
    g.height = r[2];
    g.width = r[3];
    g.rows = data + kHeaderBytes + count * kRecordBytes + Get32(r + 4);
    return g;
}

void Load(CharSet& set, uint16_t fileNumber) {
    Release(set);
    set.block = new FileBlock(fileNumber);
    DataFileInHand inHand(fileNumber);
    FixupCharSet(set, set.block->Data(), set.block->Size());
}

uint16_t FileOf(const CharSet& set) {
    return set.block != nullptr && set.block->entry != nullptr ? set.block->entry->fileNumber : kNoFile;
}

void Release(CharSet& set) {
    delete set.block;
    set = CharSet{};
}

CharSet& Font() {
    static CharSet font;
    return font;
}

CharSet& MouseSet() {
    static CharSet set;
    return set;
}

Glyph FontGlyph(const CharSet& font, int32_t character) {
    int32_t index = character - kFirstFontCharacter;
    if (index < 0 || index >= font.count) index = kQuestionMark - kFirstFontCharacter;
    return font.At(index);
}

Glyph MouseGlyph(const CharSet& set, int32_t character) {
    if (character < 0 || character >= set.count) character = kMouseFallback;
    return set.At(character);
}

}  // namespace charset
