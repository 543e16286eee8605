// Runs on a busy host: many programs at once on two cores, each given a
// small part of the host's time, end as their machine powers off.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// The first two processors this process may run on, as taskset names them.
std::string TwoCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return "0,1";
    std::string cores;
    int found = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && found < 2; ++cpu) {
        if (!CPU_ISSET(cpu, &set)) continue;
        cores += (found++ == 0 ? "" : ",") + std::to_string(cpu);
    }
    return cores;
}

// Twenty-four headless flights of quick mission 1 at once on two cores,
// each powered off after 4 virtual seconds: each program has a twelfth of a
// core, and its flight's start (the landscape read around the field) runs
// seconds of host time between two service points. That is no stuck
// program: every run ends as powered off, with status 0, none with the
// watch's 124. (A sanitizer build's runs skip the leak check and keep no
// allocation stacks, to take less time: the flights' memory is checked by
// other tests.)
TEST(BusyHostTest, TwentyFourFlightsOnTwoCoresEndAsPoweredOff) {
    constexpr int kRuns = 24;
    const std::string script = "cd " BRV_BINARY_DIR "/demo/game && for i in $(seq " + std::to_string(kRuns) +
                               "); do (BRV_BACKEND=headless BRV_POWER_OFF=4 BRV_DRIVE_D=$PWD/../cd BRV_CD=D "
                               "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:malloc_context_size=0 "
                               "taskset -c " + TwoCores() +
                               " ../../tests/flyrun 1 >/dev/null 2>&1; echo $?) & done; wait";
    FILE* pipe = popen(script.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::map<int, int> statuses;
    int status = 0;
    while (std::fscanf(pipe, "%d", &status) == 1) ++statuses[status];
    ASSERT_EQ(pclose(pipe), 0);
    std::string seen;
    for (const auto& [code, runs] : statuses) seen += std::to_string(runs) + " x status " + std::to_string(code) + "; ";
    EXPECT_EQ(statuses[0], kRuns) << seen;
}

}  // namespace
