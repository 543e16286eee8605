// The install state: which directories are listed for each install size,
// the totals and allocation units, the list's growth, the escaped names and
// the destination's free space.
#include "install/instate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "install/instfix.h"

namespace {

using namespace testinstall;

// Base directories 0-3, each with a folder that a directory of 15 or more
// lists; SYSTEM (directory 4) only a directory below 15 names.
constexpr char kTree[] =
    "00 - . ROOTS.DIR\n"
    "01 - . ROOTS.DIR\n"
    "02 - . ROOTS.DIR\n"
    "03 - . ROOTS.DIR\n"
    "04 00 SYSTEM ROOTS.DIR\n"
    "05 01 ONE ROOTS.DIR\n"
    "06 02 TWO ROOTS.DIR\n"
    "07 03 THREE ROOTS.DIR\n"
    "0D 03 QUAD ROOTS.DIR\n"
    "0F 00 . ROOTS.DIR\n"
    "10 05 . 0F02\n"
    "11 06 . 0F04\n"
    "12 07 . 0F06\n"
    "14 04 DEEP 0F07\n";
constexpr char kFiles[] = "0F01 ROOTS.DIR\n0F02 DEFS2.DIR\n0F04 DEFS4.DIR\n0F06 DEFS6.DIR\n0F07 DEFS7.DIR\n";
constexpr uint64_t kCluster = 32768;  // the stand-in's drives: 64 sectors of 512 bytes

class InstallStateTest : public InstallTest {
protected:
    // The order matters: the parsed tree's cd part lands on drive D: first, the data files go into
    // its folders next, and StartOnDisc runs last. X.DAT sits in SYSTEM, which no listed directory
    // names, and D.DAT in THREE, base directory 3, so neither may ever be listed.
    void SetUp() override {
        InstallTest::SetUp();
        databuild::DirTree tree;
        std::string error;
        ASSERT_TRUE(tree.Parse(kTree, kFiles, &error)) << error;
        ASSERT_TRUE(tree.WriteTree(root_ / "tree", &error)) << error;
        fs::copy(root_ / "tree" / "cd", Drive('D'), fs::copy_options::recursive);
        WriteBytes(Disc() / "SYSTEM" / "X.DAT", std::string(10, 'x'));
        WriteBytes(Disc() / "SYSTEM" / "DEEP" / "A.DAT", "");
        WriteBytes(Disc() / "ONE" / "B.DAT", std::string(kCluster, 'b'));
        WriteBytes(Disc() / "TWO" / "C.DAT", "ccccc");
        WriteBytes(Disc() / "THREE" / "D.DAT", "ddddddd");
        StartOnDisc();
    }
    fs::path Disc() const { return Drive('D') / "BRV"; }

    // Reads File(0) to File(FileCount() - 1) in list order, so a test can look names up with
    // std::find.
    static std::vector<std::string> Names(const InstallState& s) {
        std::vector<std::string> names;
        for (uint32_t i = 0; i < s.FileCount(); ++i) names.push_back(s.File(i));
        return names;
    }
    // SetListed(true) comes last because ResetList empties only a list already marked as built.
    // Without it the next call would add to the previous size's names. MeasureDestination runs
    // before BuildFileList so the clusters are counted with the drive's 32768-byte cluster, not
    // the starting size of 1.
    static void List(InstallState& s, uint32_t option) {
        s.SetOption(option);
        s.ResetList();
        s.MeasureDestination();
        s.BuildFileList();
        s.SetListed(true);
    }
};

// CycleOption returns the new option and goes round 2, 3, 1, 2.
TEST_F(InstallStateTest, StartsEmptyWithTheDefaultDestination) {
    InstallState s;
    EXPECT_STREQ(s.Destination(), "C:\\MERVO\\BRV");
    EXPECT_EQ(s.Option(), 2u);
    EXPECT_EQ(s.ClusterSize(), 1u);
    EXPECT_EQ(s.Capacity(), 100u);
    EXPECT_EQ(s.FileCount(), 0u);
    EXPECT_FALSE(s.Listed());
    EXPECT_FALSE(s.Complete());
    EXPECT_EQ(s.Source(), nullptr);
    s.SetSource();
    EXPECT_STREQ(s.Source(), "D:\\BRV");
    EXPECT_EQ(s.CycleOption(), 3u);
    EXPECT_EQ(s.CycleOption(), 1u);
    EXPECT_EQ(s.CycleOption(), 2u);
}

TEST_F(InstallStateTest, EachSizeListsTheDirectoriesOfItsBaseDirectories) {
    struct Case {
        uint32_t option;
        std::vector<std::string> listed;
        std::vector<std::string> absent;
    };
    // The disc's ROOTS.DIR is never listed: the install writes its own.
    const Case cases[] = {
        {1, {".\\DIR.DIR", "SYSTEM\\DEEP\\A.DAT"}, {".\\ROOTS.DIR", "ONE\\B.DAT", "TWO\\C.DAT"}},
        {2, {".\\DIR.DIR", "SYSTEM\\DEEP\\A.DAT", "ONE\\B.DAT"}, {".\\ROOTS.DIR", "TWO\\C.DAT"}},
        {3, {".\\DIR.DIR", "SYSTEM\\DEEP\\A.DAT", "ONE\\B.DAT", "TWO\\C.DAT"}, {".\\ROOTS.DIR"}},
    };
    // One state serves every size, and List clears it between them. bytes and clusters are indexed
    // by option, so element 0 stays unused.
    InstallState s;
    uint64_t bytes[4] = {};
    uint64_t clusters[4] = {};
    for (const Case& c : cases) {
        List(s, c.option);
        std::vector<std::string> names = Names(s);
        for (const std::string& n : c.listed)
            EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << c.option << " " << n;
        for (const std::string& n : c.absent)
            EXPECT_EQ(std::find(names.begin(), names.end(), n), names.end()) << c.option << " " << n;
        // Never: base directory 3, and a folder only directory 4 names.
        for (const std::string& n : names) {
            EXPECT_EQ(n.find("THREE"), std::string::npos) << n;
            EXPECT_NE(n, "SYSTEM\\X.DAT");
        }
        bytes[c.option] = s.TotalBytes();
        clusters[c.option] = s.ClustersNeeded();
        // This holds only because MeasureDestination has set the cluster size to kCluster.
        EXPECT_EQ(s.BytesNeeded(), s.ClustersNeeded() * kCluster);
    }
    // Each size adds its folder: B.DAT of exactly one cluster adds two,
    // C.DAT of five bytes one, and each folder's DIR.DIR one.
    uint64_t oneDirDir = fs::file_size(Disc() / "ONE" / "DIR.DIR");
    uint64_t twoDirDir = fs::file_size(Disc() / "TWO" / "DIR.DIR");
    EXPECT_EQ(bytes[2] - bytes[1], kCluster + oneDirDir);
    EXPECT_EQ(clusters[2] - clusters[1], 3u);
    EXPECT_EQ(bytes[3] - bytes[2], 5u + twoDirDir);
    EXPECT_EQ(clusters[3] - clusters[2], 2u);
}

// MeasureDestination comes first so the one cluster is counted at kCluster. ListDirectory takes a
// disc-relative folder ending in a backslash and joins it to each file's name.
TEST_F(InstallStateTest, AnEmptyFileAddsOneClusterAndNoBytes) {
    InstallState s;
    WriteBytes(Disc() / "EMPTY" / "A.DAT", "");
    s.MeasureDestination();
    s.ListDirectory("EMPTY\\");
    ASSERT_EQ(s.FileCount(), 1u);
    EXPECT_STREQ(s.File(0), "EMPTY\\A.DAT");
    EXPECT_EQ(s.TotalBytes(), 0u);
    EXPECT_EQ(s.ClustersNeeded(), 1u);
    s.ListDirectory("NOWHERE\\");  // cannot be listed: adds nothing
    EXPECT_EQ(s.FileCount(), 1u);
}

// Each 3,000,000,000-byte file needs 91552 full clusters plus one for the 24064-byte rest, which
// makes 91553. Two files make 183106 clusters, or 6,000,017,408 bytes.
TEST_F(InstallStateTest, TotalsPastFourGigabytesDoNotWrap) {
    for (const char* name : {"BIG1.DAT", "BIG2.DAT"}) {
        WriteBytes(Disc() / "BIG" / name, "");
        fs::resize_file(Disc() / "BIG" / name, 3'000'000'000ull);  // sparse
    }
    InstallState s;
    s.MeasureDestination();
    s.ListDirectory("BIG\\");
    EXPECT_EQ(s.TotalBytes(), 6'000'000'000ull);
    EXPECT_EQ(s.ClustersNeeded(), 2 * (3'000'000'000ull / kCluster + 1));
    EXPECT_GT(s.BytesNeeded(), 6'000'000'000ull);
}

// The capacity grows by half each time it is full: 100 becomes 150 at the 101st name and 225 at
// the 151st. Earlier names keep their indices.
TEST_F(InstallStateTest, TheListGrowsByHalves) {
    InstallState s;
    for (int i = 0; i < 100; ++i) s.AddFile("F");
    EXPECT_EQ(s.Capacity(), 100u);
    s.AddFile("101st");
    EXPECT_EQ(s.Capacity(), 150u);
    for (int i = 0; i < 49; ++i) s.AddFile("F");
    EXPECT_EQ(s.Capacity(), 150u);
    s.AddFile("151st");
    EXPECT_EQ(s.Capacity(), 225u);
    EXPECT_STREQ(s.File(100), "101st");
    EXPECT_STREQ(s.File(150), "151st");
    EXPECT_EQ(s.FileCount(), 151u);
    // A reset empties a list only once it was built.
    s.ResetList();
    EXPECT_EQ(s.FileCount(), 151u);
    s.SetListed(true);
    // Once the list is marked as built, a reset sets the count to 0 but keeps the grown capacity.
    s.ResetList();
    EXPECT_EQ(s.FileCount(), 0u);
    EXPECT_EQ(s.Capacity(), 225u);
}

// SYSTEM\DEEP\A.DAT holds two backslashes, so its escaped form is two characters longer.
TEST_F(InstallStateTest, EscapedNamesDoubleEveryBackslash) {
    InstallState s;
    EXPECT_STREQ(s.EscapedName(0), "");  // never null
    s.AddFile("SYSTEM\\DEEP\\A.DAT");
    s.AddFile("B");
    const char* escaped = s.EscapedName(0);
    EXPECT_STREQ(escaped, "SYSTEM\\\\DEEP\\\\A.DAT");
    EXPECT_EQ(std::strlen(escaped), std::strlen(s.File(0)) + 2);
    EXPECT_STREQ(s.EscapedName(2), "SYSTEM\\\\DEEP\\\\A.DAT");  // past the list: the last one
    EXPECT_STREQ(s.EscapedName(1), "B");
}

TEST_F(InstallStateTest, FreeSpaceOfTheDestinationsDrive) {
    InstallState s;
    // Drive 2 is C:, and 100 spare bytes above 40 clusters are dropped, so free space counts whole
    // clusters only.
    Dos().SetDriveSpace(2, 100 * kCluster, 40 * kCluster + 100);
    EXPECT_EQ(s.MeasureDestination(), 40 * kCluster);
    EXPECT_EQ(s.ClusterSize(), kCluster);
    // A drive that does not answer: no room, the cluster size stays.
    InstallState other;
    // Covers a letter with no drive, an empty path and a non-letter drive. Each gives 0 free bytes
    // and leaves the cluster size at 1.
    for (const char* destination : {"Q:\\GAME", "", "3:\\X"}) {
        other.SetDestination(destination);
        EXPECT_EQ(other.MeasureDestination(), 0u) << destination;
        EXPECT_EQ(other.ClusterSize(), 1u);
    }
}

}  // namespace
