// Test support for battlefield files: files written byte by byte (header,
// BFSAVE, then the body a test gives), files compiled from source by the
// data builder, and a battlefield that starts clean and leaves the game
// globals as it found them.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bfields/globals.h"
#include "bfields/persons.h"
#include "databuild/bfcomp.h"
#include "general/frametim.h"
#include "general/maths.h"
#include "support/fatal.h"
#include "support/fmfree.h"

namespace testbf {

using Bytes = std::vector<uint8_t>;

inline Bytes Header() {
    const char text[] = "BATTLEFIELD Jan 09 1997\x1A\x0A";
    Bytes b(text, text + sizeof text);  // with the zero
    b.push_back(20);
    return b;
}

// A whole file: the header, BFSAVE and these body bytes.
inline Bytes File(const Bytes& body) {
    Bytes b = Header();
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

inline Bytes FromString(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A file compiled from source by the data builder.
inline Bytes Compiled(const std::string& source) {
    std::string bytes, error;
    EXPECT_TRUE(databuild::CompileBattlefield(source, nullptr, &bytes, &error)) << error;
    return FromString(bytes);
}

// A read position over bytes a test holds.
inline BfCursor Cursor(const Bytes& b) { return BfCursor{b.data(), b.data() + b.size()}; }

// The battlefield, the file manager and the game globals as a fresh program
// has them; the globals a case changes are put back afterwards.
class BattlefieldTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        // No roots: a height read finds no CD, whatever an earlier test opened.
        testfiles::ReleaseFileManager();
        InitFileManModule();
        for (int i = 0; i < kGlobalCount; ++i) saved_[i] = GetGlobal(i);
        g_Maths.RestoreRandomTable();
        g_FrameTimer.totalTicks = 0;
        Clean();
    }
    void TearDown() override {
        Clean();
        for (int i = 0; i < kGlobalCount; ++i) SetGlobal(i, saved_[i]);
        g_FrameTimer.totalTicks = 0;
        SetPlayerAircraft(nullptr);
        // A read a fatal report stopped leaves its piece in use.
        testfiles::ReleaseFileManager();
        DoneFileManModule();
        MachineTest::TearDown();
    }
    static void Clean() {
        g_BattleField.FreeTriggers();
        g_BattleField.FreeRoutes();
        g_BattleField.Reset();
        g_BattleField.newMessage = 0;
    }
    // Reads a whole file held in memory.
    static void Read(const Bytes& file) { g_BattleField.ReadFile(file.data(), static_cast<uint32_t>(file.size())); }

    int32_t saved_[kGlobalCount] = {};
};

}  // namespace testbf
