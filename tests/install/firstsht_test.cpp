// The install program's start: the first sheet's choice between the disc
// and an installed tree, the non-fatal allocation mode, and the install
// program's own modules and world hooks.
#include "install/firstsht.h"
#include "install/instsht.h"

#include <gtest/gtest.h>

#include <new>

#include "H/settings.h"
#include "files/wcaches.h"
#include "general/frametim.h"
#include "install/instfix.h"
#include "platform/heap.h"

namespace {

using namespace testinstall;

class FirstSheetTest : public InstallTest {
protected:
    // Starts the file manager in a folder of drive C: holding `tree`.
    void StartIn(const fs::path& tree) {
        fs::copy(tree, Drive('C'), fs::copy_options::recursive);
        ASSERT_TRUE(Dos().SelectDrive(2));
        Quietly([] { g_FileManager.Init(); });
    }
};

TEST_F(FirstSheetTest, TheDiscTakesTheInstallBranch) {
    DemoDisc();
    StartOnDisc();
    EXPECT_TRUE(RunsFromDisc());
}

TEST_F(FirstSheetTest, AnyPathForBaseThreeTakesTheOtherBranch) {
    DemoDisc();
    StartIn(kDemo / "game");  // ROOTS.DIR names D:\BRV for base 3
    EXPECT_FALSE(RunsFromDisc());

    // Without the disc in the drive too, and for any path at all.
    settings_.cdLetter = 0;
    fs::remove_all(Drive('D') / "BRV");
    std::string roots = ReadBytes(Drive('C') / "ROOTS.DIR");
    for (const char* path : {"D:\\BRV\\.", "E:\\.", "X", ".\\."}) {
        std::string changed = roots;
        size_t at = changed.find("3\t\t");
        size_t end = changed.find("\r\n", at);
        changed.replace(at, end - at, std::string("3\t\t") + path);
        WriteBytes(Drive('C') / "ROOTS.DIR", changed);
        Quietly([] { g_FileManager.Init(); });
        EXPECT_FALSE(RunsFromDisc()) << path;
    }
}

TEST_F(FirstSheetTest, AfterTheChoiceAnAllocationTooLargeGivesNullWhereNullIsAskedFor) {
    DemoDisc();
    StartOnDisc();
    const std::size_t tooLarge = platform::HeapLimit() + 1;
    // The game's mode: the memory report.
    FatalExit report = ExpectFatal([&] { ::operator delete(::operator new(tooLarge)); });
    EXPECT_NE(report.message.find("Memory request failed for"), std::string::npos);

    Sheet* first = ChooseFirstSheet();
    EXPECT_NE(dynamic_cast<InstallSheet*>(first), nullptr);  // from the disc: the install sheet
    delete first;
    EXPECT_FALSE(g_FileManager.memoryFailureFatal);
    EXPECT_EQ(::operator new(tooLarge, std::nothrow), nullptr);
    // A request in the plain form (a container's, a new-expression's) never
    // gets null: the memory report still ends it.
    report = ExpectFatal([&] { ::operator delete(::operator new(tooLarge)); });
    EXPECT_NE(report.message.find("Memory request failed for"), std::string::npos);
    void* small = ::operator new(100);
    EXPECT_NE(small, nullptr);
    ::operator delete(small);
}

TEST(InstallModules, TwoInitialisersBuildTheWorldsStandIns) {
    std::span<const Module> modules = InstallModules();
    ASSERT_EQ(modules.size(), 2u);
    EXPECT_STREQ(modules[0].name, "insthook");
    EXPECT_STREQ(modules[1].name, "instglob");

    g_Settings.deviceSettings[3] = 7;
    g_Settings.optionSetA = 0xFFFF;
    WorldTickSteps* before = SetWorldTickSteps(nullptr);
    InitialiseModules(modules, {});
    EXPECT_EQ(g_Settings.deviceSettings[3], 0u);
    EXPECT_EQ(g_Settings.optionSetA, 0);
    // The world tick's steps are the install program's empty ones.
    WorldTickSteps* installed = SetWorldTickSteps(before);
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(typeid(*installed), typeid(WorldTickSteps));

    // The world caches the file manager's memory path calls are the
    // engine's empty ones: nothing is freed, no image map is held.
    WorldCaches& caches = TheWorldCaches();
    EXPECT_EQ(typeid(caches), typeid(WorldCaches));
    EXPECT_FALSE(caches.PurgeLandscape(true));
    EXPECT_EQ(caches.ImageMap(1, 0), nullptr);
}

}  // namespace
