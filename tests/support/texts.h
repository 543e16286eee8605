// Test support for the text system: a small tree whose directory 0x71 holds
// text block files, written from text sources with the data builder's text
// compiler or from hand-made bytes, and a text manager started over it.
//
// The tests' fixture set is the demo data's own texts (data/texts) compiled
// with every text beginning with its number ("[0100] Yes"), so a test sees
// which text the system used.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "bfields/equates.h"
#include "databuild/textcomp.h"
#include "support/files.h"
#include "text/textref.h"

namespace testtexts {

using namespace testfiles;

// Directory 0x71 in folder TEXT; the other directories only give each
// definition file something to define.
inline constexpr char kTextTree[] =
    "00 - . ROOTS.DIR\n"
    "05 00 TEXT ROOTS.DIR\n"
    "07 00 SAVES ROOTS.DIR\n"
    "0F 00 . ROOTS.DIR\n"
    "71 05 . 0F02\n"
    "34 07 . 0F04\n"
    "66 00 FONTS 0F06\n"
    "8C 00 AREAS 0F07\n";

// Every block file 0x7101-0x7130 has a name, whether a test writes it or not.
inline std::string TextFileNames() {
    std::string names = "0F01 ROOTS.DIR\n0F02 DEFS2.DIR\n0F04 DEFS4.DIR\n0F06 DEFS6.DIR\n0F07 DEFS7.DIR\n";
    char line[32];
    for (int block = 0; block <= databuild::kLastTextBlock; ++block) {
        std::snprintf(line, sizeof line, "%04X T%02X.DAT\n", databuild::kTextFiles + block, block);
        names += line;
    }
    return names;
}

// A file system with the text tree installed on C:, and the text module.
class TextSystemTest : public FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        WriteTree(kTextTree, TextFileNames(), root_ / "tree");
        fs::copy(root_ / "tree" / "game", Drive('C'), fs::copy_options::recursive);
        g_Settings.firstUnitDivisor = 0;
    }
    void TearDown() override {
        DoneTextModule();
        FileSystemTest::TearDown();
    }

    // Starts the file manager and the text module (with the game's equate
    // tables); block files may still be written until each is first used.
    void Start() {
        ASSERT_TRUE(g_FileManager.Init());
        InitEquatesModule();
        InitTextModule();
    }

    fs::path BlockFile(int block) const {
        char name[16];
        std::snprintf(name, sizeof name, "T%02X.DAT", block);
        return Drive('C') / "TEXT" / name;
    }
    void WriteBlock(int block, const std::string& bytes) { WriteBytes(BlockFile(block), bytes); }

    // Compiles text sources (one per block, "equates" and "uids" by name)
    // and writes their block files.
    void WriteSources(const std::map<std::string, std::string>& sources, bool fixture = false) {
        databuild::TextCompiler compiler;
        std::string error;
        auto equates = sources.find("equates");
        if (equates != sources.end()) {
            ASSERT_TRUE(compiler.ReadEquates(equates->second, "equates", &error)) << error;
        }
        for (const auto& [name, text] : sources) {
            if (name == "equates") continue;
            bool ok = name == "uids" ? compiler.ReadUidNames(text, name, &error)
                                     : compiler.ReadBlock(text, name, &error);
            ASSERT_TRUE(ok) << error;
        }
        WriteCompiled(compiler, fixture);
    }
    void WriteCompiled(const databuild::TextCompiler& compiler, bool fixture) {
        std::map<int, std::string> files;
        std::string error;
        ASSERT_TRUE(compiler.Build(&files, fixture, &error)) << error;
        for (const auto& [block, bytes] : files) WriteBlock(block, bytes);
    }
    // The tests' fixture set: the demo texts, each naming its number.
    void WriteFixtureSet() {
        databuild::TextCompiler compiler;
        std::string error;
        ASSERT_TRUE(compiler.ReadFolder(fs::path(BRV_SOURCE_DIR) / "data" / "texts", &error)) << error;
        WriteCompiled(compiler, true);
    }

    static TextManager& Texts() { return *g_TextManager; }
    // The string of a ref, which stays where it is.
    static std::string Text(TextRef ref) {
        const char* s = g_TextManager->GetString(ref);
        return s != nullptr ? s : "<none>";
    }
    // The string of a new dynamic text, which is freed.
    static std::string Take(TextRef ref) {
        EXPECT_EQ(ref >> 8, kDynamicPage) << std::hex << ref;
        std::string s = Text(ref);
        g_TextManager->FreeDynamic(ref);
        return s;
    }
    // Texts held on a page.
    static int Used(uint8_t page) {
        int n = 0;
        for (char* t : reinterpret_cast<TextPage*>(g_TextManager->blocks[page])->texts) n += t != nullptr;
        return n;
    }
};

}  // namespace testtexts
