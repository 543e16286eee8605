// The installer's sheet kit: lists never built, fields not being edited,
// and an element that cannot be allocated.
#include "install/instkit.h"

#include <gtest/gtest.h>

#include <cstring>

#include "install/instfix.h"
#include "platform/heap.h"

namespace {

using namespace testinstall;

// Calling FreeRows twice on rows never allocated leaves every row and part pointer null. It also
// keeps the width and row step that SetRect and SetRowStep set.
TEST(InstallKit, FreeRowsOnAListNeverBuilt) {
    ScrollList list;
    list.InitTemplate();
    list.SetRect(800, 1600, 9600, 800)->SetRowStep(0, 800);
    EXPECT_EQ(list.rowArray, nullptr);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.data, nullptr);
    list.FreeRows();
    list.FreeRows();
    EXPECT_EQ(list.rowArray, nullptr);
    for (ScrollPart* p : list.parts) EXPECT_EQ(p, nullptr);
    EXPECT_EQ(list.stepY, 800);
    EXPECT_EQ(list.w, 9600);
}

TEST(InstallKit, SmallHelpers) {
    TextElement text(10, 20, 30, 40);
    EXPECT_EQ(text.SetText(871)->text, 871);
    int32_t value = 2;
    ListValueElement option(0, 0, 100, 100);
    option.Bind(7681, &value);
    EXPECT_EQ(option.value, &value);
    EXPECT_EQ(option.list, 7681);
    TextElement* kept = nullptr;
    EXPECT_EQ(KeepElement(&text, &kept), &text);
    EXPECT_EQ(kept, &text);
    VirtualPoint point{};
    SetPoint(&point, -5, 19200);
    EXPECT_EQ(point.x, -5);
    EXPECT_EQ(point.y, 19200);
    // Adding the initial-focus flag to a plain button gives exactly the first-button flags.
    EXPECT_EQ(CombineAddFlags(instkit::kButton, forms::kAddInitialFocus), instkit::kFirstButton);
    EXPECT_EQ(instkit::kEveryFrameButton, 0x23);
    EXPECT_EQ(NoKeyTable(), 0);
}

class InstallKitSheet : public InstallTest {};

TEST_F(InstallKitSheet, AFieldMadeByCreateIsNotEditingAndApplyKeepsItsText) {
    DemoDisc();
    StartOnDisc();
    InitFormsModule();
    char path[31] = "\\MERVO\\BRV";
    auto* sheet = new Sheet;
    // Create leaves the field with its cursor at -1 and RemoveCursor as its apply step. Applying
    // the sheet then leaves the buffer's text and the cursor unchanged.
    auto* field = EditField::Create(new EditField, 1000, 2000, 9000, 800)->SetBuffer(path, sizeof path);
    EXPECT_EQ(field->cursor, -1);
    EXPECT_EQ(field->apply, &EditField::RemoveCursor);
    EXPECT_EQ(field->flags & 0x7F, forms::kApplyFlag);
    sheet->AddElement(instkit::kEveryFrameButton, field);
    EXPECT_TRUE(sheet->ApplyElements());
    EXPECT_STREQ(path, "\\MERVO\\BRV");
    EXPECT_EQ(field->cursor, -1);
    delete sheet;
    DoneFormsModule();
}

TEST_F(InstallKitSheet, AnElementThatCannotBeHadEndsInTheMemoryReport) {
    struct Huge : UiElement {
        char room[200000];
    };
    g_FileManager.memoryFailureFatal = false;  // as after ChooseFirstSheet
    std::size_t limit = platform::HeapLimit();
    // The heap gets only 100000 bytes above what is in use, so the 200000-byte Huge cannot fit.
    // The old limit comes back before the checks, so a failed expectation cannot leave it shrunk.
    platform::SetHeapLimit(platform::HeapInUse() + 100000);
    FatalExit report = ExpectFatal([] { KitNew<Huge>(); });
    platform::SetHeapLimit(limit);
    // rfind at position 0 returning 0 means the message starts with the report text, even though
    // memoryFailureFatal is false.
    EXPECT_EQ(report.message.rfind("Memory request failed for", 0), 0u) << report.message;
}

}  // namespace
