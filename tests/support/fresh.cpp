// Every test of the game starts as the program starts: the game globals
// hold their start values. A flight's battlefield files write them and the
// program never resets them (a value set in one mission is read in the
// next), so a test that flies leaves them for whatever test runs after it.
// So with the settings (the option screens and the scenes change them) and
// the random generator (every flight draws from it).
#include <gtest/gtest.h>

#include "H/settings.h"
#include "bfields/globals.h"
#include "general/maths.h"

namespace {

class FreshGlobals : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        ResetGlobals();
        g_Settings = SettingsRecord{};
        g_Maths.RestoreRandomTable();
    }
};

// Appended before main runs: gtest_main's main only parses the flags and
// runs the tests.
const bool g_Registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshGlobals);
    return true;
}();

}  // namespace
