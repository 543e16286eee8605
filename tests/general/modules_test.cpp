#include "general/modules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string g_log;

template <char C>
void Init() { g_log += std::string("+") + C; }
template <char C>
void Done() { g_log += std::string("-") + C; }

TEST(ModulesTest, InitialiseLastToFirstAndTearDownInLinkOrder) {
    const Module engine[] = {{"main", Init<'m'>, Done<'m'>},
                             {"keyboard", Init<'k'>, Done<'k'>},
                             {"maths", Init<'x'>, nullptr},
                             {"fileman", Init<'f'>, Done<'f'>}};
    const Module program[] = {{"world", Init<'w'>, Done<'w'>}, {"screens", Init<'s'>, Done<'s'>}};
    g_log.clear();
    std::vector<void (*)()> teardowns = InitialiseModules(program, engine);
    // The program's modules link after the engine base, so they come up first;
    // the start-up module comes up last and goes down first.
    EXPECT_EQ(g_log, "+s+w+f+x+k+m");
    g_log.clear();
    for (auto done : teardowns) done();
    EXPECT_EQ(g_log, "-m-k-f-w-s");
}

TEST(ModulesTest, EngineListStartsWithTheStartUpModule) {
    ASSERT_FALSE(EngineModules().empty());
    EXPECT_STREQ(EngineModules().front().name, "main");
}

}  // namespace
