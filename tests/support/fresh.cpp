// Every test of the game starts as the program starts: the game globals
// hold their start values (support/fresh.h).
#include <gtest/gtest.h>

#include "support/fresh.h"

namespace {

class FreshGlobals : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { testfresh::FreshGlobals(); }
};

// Appended before main runs: gtest_main's main only parses the flags and
// runs the tests.
const bool g_Registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshGlobals);
    return true;
}();

}  // namespace
