// The machine's sound hardware as the sound kit meets it: a driver for a
// card installs only where the card answers, the hardware search over the
// driver's own configurations, drivers loaded to be looked at, and the DOS
// environment that describes the card.
#include "platform/soundhw.h"

#include <gtest/gtest.h>

#include "databuild/soundfmt.h"
#include "platform/dos.h"
#include "platform/kitstate.h"
#include "support/fatal.h"

namespace {

using soundfmt::Bytes;

class SoundCardTest : public MachineTest {
protected:
    // The sound kit is started for each test and shut down after it, so installed drivers do not
    // carry over between tests.
    void SetUp() override {
        MachineTest::SetUp();
        AIL_startup();
    }
    void TearDown() override {
        AIL_shutdown();
        MachineTest::TearDown();
    }
    AilDigDriver* InstallDigital(const Bytes& image, const AilIoSettings* io) {
        return AIL_install_DIG_driver_image(image.data(), static_cast<uint32_t>(image.size()), io);
    }
    platform::SoundCards& Cards() { return platform::TheSoundCards(); }
};

// Fields given as -1 are not compared with the card. The port alone may not be left out, and each
// other field that is given must match.
TEST_F(SoundCardTest, ADriverForACardInstallsOnlyAtTheCardsSettings) {
    Bytes card = soundfmt::DriverFile(false, 0, "Card", {{0x220, 5, 1, 5}}, soundfmt::kDigitalCard);
    struct Case {
        AilIoSettings io;
        bool installs;
    };
    const Case cases[] = {
        {{0x220, 5, 1, 5, {}}, true},
        {{0x220, -1, -1, -1, {}}, true},   // fields not given are not compared
        {{0x220, 7, 1, 5, {}}, false},     // the wrong IRQ
        {{0x240, 5, 1, 5, {}}, false},     // the wrong port
        {{-1, 5, 1, 5, {}}, false},        // a card's driver needs its port
        {{0x220, 5, 3, 5, {}}, false},
        {{0x220, 5, 1, 6, {}}, false},
    };
    for (const Case& c : cases) {
        AilDigDriver* d = InstallDigital(card, &c.io);
        EXPECT_EQ(d != nullptr, c.installs) << c.io.port << " " << c.io.irq << " " << c.io.dma8 << " " << c.io.dma16;
        // Each refusal names the settings as the cause.
        if (d == nullptr) {
            EXPECT_STREQ(AIL_last_error(), "Sound hardware not found at these settings");
        }
        AIL_uninstall_DIG_driver(d);
    }
    // A driver for no card installs as before; no card, no driver.
    Bytes plain = soundfmt::DriverFile(false, 0, "Plain", {});
    AilIoSettings anywhere{0x123, 9, 9, 9, {}};
    AilDigDriver* d = InstallDigital(plain, &anywhere);
    EXPECT_NE(d, nullptr);
    AIL_uninstall_DIG_driver(d);
    // With the card marked absent, even its exact settings no longer install the card's driver.
    Cards().digital.present = false;
    AilIoSettings right{0x220, 5, 1, 5, {}};
    EXPECT_EQ(InstallDigital(card, &right), nullptr);
    // The MIDI port: only the port counts.
    Bytes midi = soundfmt::DriverFile(true, 0, "MIDI", {}, soundfmt::kMidiPort);
    AilIoSettings port{0x330, 2, 2, 2, {}};
    AilMdiDriver* m = AIL_install_MDI_driver_image(midi.data(), static_cast<uint32_t>(midi.size()), &port);
    EXPECT_NE(m, nullptr);
    AIL_uninstall_MDI_driver(m);
    port.port = 0x300;
    EXPECT_EQ(AIL_install_MDI_driver_image(midi.data(), static_cast<uint32_t>(midi.size()), &port), nullptr);
}

// Configurations are tried in the driver's order. The card answers at 240h and not at 220h, so the
// second configuration is taken, and its dma16 of -1 is reported rather than the card's 6. At 260h
// the card matches neither, and the message differs from the one for given settings.
TEST_F(SoundCardTest, TheHardwareSearchTakesTheFirstConfigurationTheCardAnswersAt) {
    Bytes card = soundfmt::DriverFile(false, 0, "Card", {{0x220, 5, 1, 5}, {0x240, 7, 3, -1}}, soundfmt::kDigitalCard);
    AIL_set_preference(kAilSearchHardware, 1);
    Cards().digital = {true, 0x240, 7, 3, 6};
    AilDigDriver* d = InstallDigital(card, nullptr);
    ASSERT_NE(d, nullptr);
    const AilIoSettings& io = *AIL_last_driver_io();
    EXPECT_EQ(io.port, 0x240);
    EXPECT_EQ(io.irq, 7);
    EXPECT_EQ(io.dma8, 3);
    EXPECT_EQ(io.dma16, -1);
    AIL_uninstall_DIG_driver(d);
    Cards().digital = {true, 0x260, 7, 3, 6};
    EXPECT_EQ(InstallDigital(card, nullptr), nullptr);
    EXPECT_STREQ(AIL_last_error(), "Sound hardware not found");
}

TEST_F(SoundCardTest, ADriverLoadedToBeLookedAtPointsAtItsTable) {
    Bytes image = soundfmt::DriverFile(true, 0, "Look", {{0x330, -1, -1, -1}}, soundfmt::kMidiPort);
    AilDriver* d = AIL_install_driver(image.data(), static_cast<uint32_t>(image.size()));
    ASSERT_NE(d, nullptr);
    platform::Machine& m = platform::TheMachine();
    // The loaded image lies in conventional memory, below A0000h from its base.
    EXPECT_GE(d->header, m.Conventional());
    EXPECT_LT(d->header + d->size, m.Conventional() + 0xA0000);
    // Bytes 12 to 15 of the header are a little-endian offset and segment, and the real-mode
    // address is segment * 16 + offset: segment 1000h with offset 20h gives 10020h from the base.
    uint32_t offset = d->header[12] | (d->header[13] << 8);
    uint32_t segment = d->header[14] | (d->header[15] << 8);
    const uint8_t* table = m.Conventional() + segment * 16 + offset;
    EXPECT_EQ(table, d->header + soundfmt::kDriverTable);
    // The table's first word is the port of the driver's one configuration, 330h.
    EXPECT_EQ(table[0] | (table[1] << 8), 0x330);
    AIL_uninstall_driver(d);
    // Images the kit does not take: too short, no signature, an unknown card.
    Bytes bad = image;
    bad[soundfmt::kDriverCard] = 9;
    // Refused: the first 100 bytes of the image, 300 zero bytes, and the image with its card field
    // set to 9.
    for (const Bytes& b : {Bytes(image.begin(), image.begin() + 100), Bytes(300, 0), bad})
        EXPECT_EQ(AIL_install_driver(b.data(), static_cast<uint32_t>(b.size())), nullptr);
}

TEST_F(SoundCardTest, TwoDriversOfAKindAtOnce) {
    Bytes image = soundfmt::DriverFile(false, 0, "Card", {{0x220, 5, 1, 5}}, soundfmt::kDigitalCard);
    AilIoSettings io{0x220, 5, 1, 5, {}};
    AilDigDriver* first = InstallDigital(image, &io);
    AilDigDriver* second = InstallDigital(image, &io);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // A third driver of a kind is refused.
    EXPECT_EQ(InstallDigital(image, &io), nullptr);  // the kit holds two of a kind
    EXPECT_EQ(platform::InstalledDigitalDriver(), first);  // "the" driver is the first
    // Only the first driver's volume is the one reported, so setting the second to 20 leaves the
    // report at 90.
    AIL_set_digital_master_volume(second, 20);
    AIL_set_digital_master_volume(first, 90);
    EXPECT_EQ(platform::DigitalMasterVolume(), 90);
    // Each has its own handles; the first going leaves the second.
    AilSample* a = AIL_allocate_sample_handle(first);
    AilSample* b = AIL_allocate_sample_handle(second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    AIL_uninstall_DIG_driver(first);
    // Removing the first makes the second the installed driver, and its volume of 20 becomes the
    // reported one.
    EXPECT_EQ(platform::InstalledDigitalDriver(), second);
    EXPECT_EQ(platform::DigitalMasterVolume(), 20);
    // A removed driver gives no handles.
    EXPECT_EQ(AIL_allocate_sample_handle(first), nullptr);
    AIL_uninstall_DIG_driver(second);
    EXPECT_EQ(platform::InstalledDigitalDriver(), nullptr);

    Bytes midi = soundfmt::DriverFile(true, 0, "MIDI", {}, soundfmt::kMidiPort);
    AilIoSettings port{0x330, -1, -1, -1, {}};
    AilMdiDriver* m1 = AIL_install_MDI_driver_image(midi.data(), static_cast<uint32_t>(midi.size()), &port);
    AilMdiDriver* m2 = AIL_install_MDI_driver_image(midi.data(), static_cast<uint32_t>(midi.size()), &port);
    ASSERT_NE(m1, nullptr);
    ASSERT_NE(m2, nullptr);
    AIL_set_XMIDI_master_volume(m2, 10);
    // Setting the second MIDI driver's volume leaves the report at 127, the first driver's
    // untouched volume, until the first driver is removed.
    EXPECT_EQ(platform::MusicMasterVolume(), 127);
    EXPECT_NE(AIL_allocate_sequence_handle(m2), nullptr);
    AIL_uninstall_MDI_driver(m1);
    EXPECT_EQ(platform::MusicMasterVolume(), 10);
    AIL_uninstall_MDI_driver(m2);
}

TEST_F(SoundCardTest, TheDosEnvironmentIsTheMachinesOwn) {
    platform::DosServices& dos = platform::TheMachine().Dos();
    ASSERT_NE(dos.GetEnv("BLASTER"), nullptr);
    // Variable names are matched regardless of case. The environment holds only what the machine
    // sets, and SetEnv and ClearEnv change it for later lookups.
    EXPECT_STREQ(dos.GetEnv("BLASTER"), "A220 I5 D1 H5 T6");
    EXPECT_STREQ(dos.GetEnv("blaster"), "A220 I5 D1 H5 T6");
    EXPECT_EQ(dos.GetEnv("PATH"), nullptr);  // never the host's
    dos.SetEnv("MIDI", "SYNTH:1");
    EXPECT_STREQ(dos.GetEnv("MIDI"), "SYNTH:1");
    dos.ClearEnv("BLASTER");
    EXPECT_EQ(dos.GetEnv("BLASTER"), nullptr);
}

}  // namespace
