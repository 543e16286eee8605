// Test support: a fatal report becomes an exception that carries what the
// reporter printed, so a test checks the exact report.
#pragma once
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "general/doserror.h"
#include "platform/machine.h"

struct FatalExit : std::runtime_error {
    FatalExit(int code, const ErrorReporter::Report& r)
        : std::runtime_error(r.output), code(code), location(r.location), line(r.line),
          message(r.message), detail(r.detail), output(r.output) {}
    int code;
    std::string location;
    int line;
    std::string message;
    std::string detail;  // the second line of a report about damaged data
    std::string output;
    std::string printed;  // what a test captured on standard output, if it did
};

// The screen record the last report shut down (and deleted), until a test
// support's set-up clears it: a fixture that handed its record to the game
// knows from it that the record is gone.
inline const void*& ClosedScreen() {
    static const void* closed = nullptr;
    return closed;
}

inline void ThrowingExit(int code) {
    if (g_ErrorReporter.LastReport().closedScreen != nullptr) ClosedScreen() = g_ErrorReporter.LastReport().closedScreen;
    throw FatalExit(code, g_ErrorReporter.LastReport());
}

// Resets the machine to a virtual clock and makes a fatal report throw.
class MachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::TheMachine().Reset(platform::MachineSettings{}, platform::ClockKind::Virtual);
        platform::TheMachine().SetExitRoutine(ThrowingExit);
        g_ErrorReporter.messagePrefix = nullptr;
    }
    void TearDown() override { platform::TheMachine().SetExitRoutine(nullptr); }
};

// Runs `body`, expects a fatal report, and returns it.
template <typename F>
FatalExit ExpectFatal(F&& body) {
    try {
        body();
    } catch (const FatalExit& e) {
        return e;
    }
    ADD_FAILURE() << "no fatal report";
    return FatalExit(0, ErrorReporter::Report{});
}
