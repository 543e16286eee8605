// The CD-ROM extensions stand-in: INT 2Fh 15xxh, the disc's layout in
// sectors and the device driver's requests.
#include "platform/cdrom.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

#include "support/files.h"

namespace cdrom_test {

using namespace testfiles;
using platform::CdRomServices;
using platform::RealModeRegs;

constexpr uint16_t kData = 0x0900;

class CdRomTest : public FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        WriteBytes(Drive('D') / "BRV" / "LANDSCAP" / "DIR.DIR", "dir.dir\r\n");
        WriteBytes(Drive('D') / "BRV" / "ROOTS.DIR", std::string(2049, 'r'));
        WriteBytes(Drive('D') / "BRV" / "ZZ.DAT", std::string(5000, 'z'));
        Cd().AddDrive('D');
    }
    CdRomServices& Cd() { return platform::TheMachine().CdRom(); }
    platform::Machine& M() { return platform::TheMachine(); }
    uint8_t* At(uint16_t offset) { return M().Linear(platform::RealModeAddress{kData, offset}); }
    RealModeRegs Int2F(uint16_t ax, uint16_t cx = 0) {
        RealModeRegs r;
        r.setAx(ax);
        r.setCx(cx);
        M().RealModeInterrupt(0x2F, r);
        return r;
    }
    // A device request through function 1510h: header at 0, control block at 0x40.
    uint16_t Request(uint8_t command, std::vector<uint8_t> block, int headerBytes = 26) {
        std::memset(At(0), 0, 0x40 + 2048);
        At(0)[0] = static_cast<uint8_t>(headerBytes);
        At(0)[2] = command;
        At(0)[14] = 0x40;
        At(0)[16] = kData & 0xFF;
        At(0)[17] = kData >> 8;
        At(0)[18] = static_cast<uint8_t>(block.size());
        if (!block.empty()) std::memcpy(At(0x40), block.data(), block.size());
        RealModeRegs r;
        r.setAx(0x1510);
        r.setCx(3);
        r.es = kData;
        r.setBx(0);
        M().RealModeInterrupt(0x2F, r);
        return static_cast<uint16_t>(At(0)[3] | (At(0)[4] << 8));
    }
    uint32_t Status() {
        Request(3, {6, 0, 0, 0, 0});
        return At(0x40)[1] | (At(0x40)[2] << 8) | (At(0x40)[3] << 16);
    }
};

TEST_F(CdRomTest, ExtensionsAnswerForTheirDrives) {
    RealModeRegs r = Int2F(0x1500);
    EXPECT_EQ(r.bx(), 1);
    EXPECT_EQ(r.cx(), 3);
    r = Int2F(0x150B, 3);
    EXPECT_EQ(r.bx(), 0xADAD);
    EXPECT_NE(r.ax(), 0);
    EXPECT_EQ(Int2F(0x150B, 2).ax(), 0);  // C: is no CD drive
    r = Int2F(0x150C);
    EXPECT_EQ(r.bx(), (2 << 8) | 21);
    Cd().SetInstalled(false);
    RealModeRegs none;
    none.setAx(0x1500);
    M().RealModeInterrupt(0x2F, none);
    EXPECT_EQ(none.bx(), 0);
}

TEST_F(CdRomTest, DiscLaysOutDirectoriesThenFilesOnSectorBoundaries) {
    int64_t root = Cd().FirstSector('D', "\\");
    int64_t brv = Cd().FirstSector('D', "\\BRV");
    int64_t landscap = Cd().FirstSector('D', "\\BRV\\LANDSCAP");
    int64_t dirdir = Cd().FirstSector('D', "\\brv\\landscap\\dir.dir");
    int64_t roots = Cd().FirstSector('D', "D:\\BRV\\ROOTS.DIR");
    int64_t zz = Cd().FirstSector('D', "\\BRV\\ZZ.DAT");
    EXPECT_EQ(root, CdRomServices::kFirstDataSector);
    EXPECT_EQ(brv, root + 1);
    EXPECT_EQ(landscap, brv + 1);
    EXPECT_EQ(roots, landscap + 1);  // files in path order: BRV's own first
    EXPECT_EQ(zz, roots + 2);        // 2049 bytes take two sectors
    EXPECT_EQ(dirdir, zz + 3);
    EXPECT_EQ(Cd().FirstSector('D', "\\BRV\\NONE.DAT"), -1);
}

// A pipe under a name on the disc is no file of it: it gets no sector and
// moves nothing, and laying the disc out never opens it (its read would
// wait for a writer that never comes).
TEST_F(CdRomTest, APipeOnTheDiscIsNotLaidOut) {
    ASSERT_EQ(::mkfifo((Drive('D') / "BRV" / "PIPE.DAT").c_str(), 0644), 0);
    EXPECT_EQ(Cd().FirstSector('D', "\\BRV\\PIPE.DAT"), -1);
    // PIPE.DAT sorts before ROOTS.DIR, which still follows the folders.
    EXPECT_EQ(Cd().FirstSector('D', "\\BRV\\ROOTS.DIR"), Cd().FirstSector('D', "\\BRV\\LANDSCAP") + 1);
}

TEST_F(CdRomTest, DirectoryEntryOfAPath) {
    std::strcpy(reinterpret_cast<char*>(At(0)), "\\BRV\\LANDSCAP\\DIR.DIR");
    RealModeRegs r;
    r.setAx(0x150F);
    r.setCx(3);
    r.es = kData;
    r.setBx(0);
    r.esi = kData;
    r.edi = 0x100;
    M().RealModeInterrupt(0x2F, r);
    EXPECT_FALSE(r.carry());
    const uint8_t* e = At(0x100);
    uint32_t first = e[2] | (e[3] << 8) | (e[4] << 16) | (static_cast<uint32_t>(e[5]) << 24);
    EXPECT_EQ(first, Cd().FirstSector('D', "\\BRV\\LANDSCAP\\DIR.DIR"));
    EXPECT_EQ(e[10], 9);  // size
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e + 33), e[32]), "DIR.DIR;1");
    std::strcpy(reinterpret_cast<char*>(At(0)), "\\BRV\\NOTHERE.DAT");
    r.setAx(0x150F);
    M().RealModeInterrupt(0x2F, r);
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax(), platform::kDosFileNotFound);
    Cd().SetDiscPresent('D', false);
    r.setAx(0x150F);
    M().RealModeInterrupt(0x2F, r);
    EXPECT_EQ(r.ax(), platform::kDosNotReady);
}

TEST_F(CdRomTest, DeviceStatusFollowsDoorDiscAndLock) {
    EXPECT_EQ(Status() & 0x803, 0x002u);  // closed, disc in, unlocked
    Request(12, {1, 1});
    EXPECT_TRUE(Cd().Info('D').locked);
    EXPECT_EQ(Status() & 0x803, 0u);
    Cd().SetDoorOpen('D', true);
    EXPECT_EQ(Status() & 0x001, 1u);
    Cd().SetDoorOpen('D', false);
    Cd().SetDiscPresent('D', false);
    EXPECT_EQ(Status() & 0x800, 0x800u);
    EXPECT_EQ(Request(131, {}, 24) & 0x8003, 0x8002);  // a seek without a disc: not ready
}

TEST_F(CdRomTest, ReadLongAndTheDriverCalledDirectly) {
    // The device header's address, then its strategy and interrupt routines.
    ASSERT_EQ(Request(3, {0, 0, 0, 0, 0}) & 0x8100, 0x0100);
    platform::RealModeAddress device{static_cast<uint16_t>(At(0x40)[3] | (At(0x40)[4] << 8)),
                                     static_cast<uint16_t>(At(0x40)[1] | (At(0x40)[2] << 8))};
    EXPECT_TRUE(device == Cd().DeviceHeader('D'));
    const uint8_t* header = M().Linear(device);
    uint32_t sector = static_cast<uint32_t>(Cd().FirstSector('D', "\\BRV\\ZZ.DAT")) + 2;
    uint8_t* h = At(0);
    std::memset(h, 0, 0x40 + 2048);
    h[0] = 27;
    h[2] = 128;                    // READ LONG
    h[14] = 0x40;
    h[16] = kData & 0xFF;
    h[17] = kData >> 8;
    h[18] = 1;                     // one sector
    std::memcpy(h + 20, &sector, 4);
    RealModeRegs call;
    call.es = kData;
    call.setBx(0);
    M().RealModeCall({device.segment, static_cast<uint16_t>(header[6] | (header[7] << 8))}, call);
    M().RealModeCall({device.segment, static_cast<uint16_t>(header[8] | (header[9] << 8))}, call);
    EXPECT_EQ(h[3] | (h[4] << 8), 0x0100);
    // The file's third sector: 5000 - 4096 bytes of it, then zeros.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(At(0x40)), 904), std::string(904, 'z'));
    EXPECT_EQ(At(0x40)[904], 0);
    EXPECT_EQ(Cd().Info('D').head, sector + 1);
}

TEST_F(CdRomTest, SeekReachesItsSectorAfterTheGivenPolls) {
    Cd().SetSeekPolls(2);
    std::memset(At(0), 0, 0x40);
    EXPECT_EQ(Request(131, {}, 24), 0x0100);
    At(0)[20] = 0;  // Request cleared the header: send the seek with its sector
    std::vector<uint32_t> heads;
    uint8_t seek[24] = {24, 0, 131};
    seek[20] = 77;
    std::memcpy(At(0), seek, sizeof seek);
    RealModeRegs r;
    r.setAx(0x1510);
    r.setCx(3);
    r.es = kData;
    M().RealModeInterrupt(0x2F, r);
    for (int i = 0; i < 4; ++i) {
        Request(3, {1, 0, 0, 0, 0, 0});
        heads.push_back(At(0x40)[2]);
    }
    EXPECT_EQ(heads, (std::vector<uint32_t>{0, 0, 77, 77}));
    EXPECT_EQ(Cd().Info('D').seeks, 2);
}

}  // namespace
