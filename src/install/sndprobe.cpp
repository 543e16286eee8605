// The sound hardware probes.
#include "install/sndprobe.h"

#include <cstdio>
#include <cstring>

#include "H/nocase.h"
#include "platform/dos.h"
#include "platform/machine.h"

namespace {

// Each letter's index here picks its radix in kRadix and its slot in BlasterSettings, so A is read
// in hexadecimal and I, D, H and T in decimal.
constexpr char kBlaster[] = "BLASTER";
constexpr int kBlasterBytes = 128;
constexpr char kLetters[] = "AIDHT";
constexpr uint32_t kRadix[] = {16, 10, 10, 10, 10};
// A character's position in this string is its digit value, so it counts as a digit only when that
// position is below the radix. Only upper-case letters match, which is why ParseBlaster
// upper-cases its copy first.
constexpr char kDigits[] = "0123456789ABCDEF";
constexpr int kLineBytes = 80;
// These are byte offsets in the installed driver's header: a 16-bit count of I/O settings, and a
// far pointer (offset word, then segment word) to their table, whose first 24 bytes are copied.
constexpr uint32_t kHeaderIoCount = 16;
constexpr uint32_t kHeaderTablePointer = 12;
constexpr uint32_t kIoBytes = 24;

constexpr uint16_t kOplStatus = 0x388;
constexpr uint16_t kOplData = 0x389;
constexpr uint8_t kOplTimerControl = 4;
constexpr uint8_t kOplTimer1 = 2;
constexpr uint8_t kOplResetTimers = 0x60;
constexpr uint8_t kOplResetIrq = 0x80;
constexpr uint8_t kOplStartTimer1 = 0x21;
constexpr uint8_t kOplStatusBits = 0xE0;
constexpr uint8_t kOplTimer1Done = 0xC0;

using nocase::Upper;
bool IsLetterOrDigit(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The value after a BLASTER letter: digits of the radix count, other letters
// and digits are passed over, anything else ends it. Unsigned, so a long
// field wraps instead of overflowing.
uint32_t FieldValue(const char* text, uint32_t radix) {
    uint32_t value = 0;
    for (const char* p = text; *p != 0; ++p) {
        const char* digit = std::strchr(kDigits, *p);
        // For "220 I5" at radix 16 the value goes 2, then 34, then 544 (0x220), and the space ends
        // it.
        if (digit != nullptr && static_cast<uint32_t>(digit - kDigits) < radix)
            value = value * radix + static_cast<uint32_t>(digit - kDigits);
        if (!IsLetterOrDigit(*p)) break;
    }
    return value;
}

uint8_t OplStatus() { return platform::TheMachine().PortIn8(kOplStatus); }

// Each status-port read serves as a pause, so the count of reads is the length of the wait.
void OplDelay(int reads) {
    for (int i = 0; i < reads; ++i) OplStatus();
}

}  // namespace

const char* GetEnvironment(const char* name) { return platform::TheMachine().Dos().GetEnv(name); }

bool ParseBlaster(BlasterSettings* out) {
    int32_t values[5] = {-1, -1, -1, -1, -1};
    const char* env = GetEnvironment(kBlaster);
    // An unset or empty variable gives false and leaves *out untouched.
    if (env == nullptr || env[0] == 0) return false;
    char text[kBlasterBytes];
    std::size_t n = 0;
    // At most 127 characters are copied, upper-cased, so letters and hexadecimal digits match in
    // either case.
    for (; n < kBlasterBytes - 1 && env[n] != 0; ++n) text[n] = Upper(env[n]);
    text[n] = 0;
    for (std::size_t pos = 0; pos < n;) {
        std::size_t letterAt;
        if (pos == 0) letterAt = 0;
        else if (text[pos] == ' ') letterAt = pos + 1;
        else {
            ++pos;
            continue;
        }
        const char* letter = text[letterAt] != 0 ? std::strchr(kLetters, text[letterAt]) : nullptr;
        if (letter == nullptr) {
            // A space not followed by a known letter moves on one position, where the next
            // character is looked at afresh.
            pos = pos == 0 ? 1 : pos + 1;
            continue;
        }
        int field = static_cast<int>(letter - kLetters);
        values[field] = static_cast<int32_t>(FieldValue(text + letterAt + 1, kRadix[field]));
        // Resuming just past the letter lets the loop walk through its value to the next space. A
        // letter given twice keeps its last value.
        pos = letterAt + 1;
    }
    if (values[4] == -1) values[4] = 1;
    *out = {values[0], values[1], values[2], values[3], values[4]};
    return true;
}

bool FileContainsText(const char* path, char* text) {
    for (char* c = text; *c != 0; ++c) *c = Upper(*c);
    std::FILE* f = platform::TheMachine().Dos().Open(path, "rt");
    if (f == nullptr) return false;
    const bool found = StreamContainsText(f, text);
    std::fclose(f);
    return found;
}

bool StreamContainsText(std::FILE* f, const char* text) {
    char line[kLineBytes];
    bool found = false;
    while (!found) {
        int n = 0;
        int c = 0;
        // Each read takes one line of at most 79 characters. A full buffer ends the read without a
        // newline, so a longer line is searched in 79-character pieces.
        while (n < kLineBytes - 1 && (c = std::fgetc(f)) != EOF) {
            line[n++] = Upper(static_cast<char>(c));
            if (c == '\n') break;
        }
        line[n] = 0;
        if (n == 0 || (n < kLineBytes - 1 && line[n - 1] != '\n')) break;  // a last line without an end
        found = std::strstr(line, text) != nullptr;
    }
    return found;
}

bool GetDriverDefaults(IoSettings* out, const DriverRecord* driver) {
    // The driver is installed only to read its header, and it is uninstalled again before
    // returning whichever way the checks go.
    AilDriver* d = AIL_install_driver(driver->image, driver->imageSize);
    if (d == nullptr) return false;
    const uint8_t* h = d->header;
    // Header words are little-endian, with the low byte first.
    uint16_t count = static_cast<uint16_t>(h[kHeaderIoCount] | (h[kHeaderIoCount + 1] << 8));
    uint32_t offset = h[kHeaderTablePointer] | (h[kHeaderTablePointer + 1] << 8);
    uint32_t segment = h[kHeaderTablePointer + 2] | (h[kHeaderTablePointer + 3] << 8);
    // Only a table inside the loaded image is read.
    platform::Machine& m = platform::TheMachine();
    // This is a real-mode address, segment times 16 plus offset, taken into the machine's
    // conventional memory. Segment 0x1234 with offset 0x0010 gives 0x12350.
    const uint8_t* table = m.Conventional() + (segment << 4) + offset;
    bool inside = table >= h && static_cast<std::size_t>(table - h) + kIoBytes <= d->size;
    // The result is false when the driver reports no settings or when the 24-byte table would run
    // outside the image.
    bool found = count >= 1 && inside;
    if (found) std::memcpy(out, table, kIoBytes);
    AIL_uninstall_driver(d);
    return found;
}

void WriteOplRegister(uint8_t reg, uint8_t value) {
    platform::Machine& m = platform::TheMachine();
    // The register index goes to the status port and the value to the data port, each followed by
    // a run of status reads as the wait.
    m.PortOut8(kOplStatus, reg);
    OplDelay(6);
    m.PortOut8(kOplData, value);
    OplDelay(44);
}

int32_t DetectOpl() {
    // Both timers are reset and the interrupt flag is cleared, so the first status read must show
    // none of the top three bits set.
    WriteOplRegister(kOplTimerControl, kOplResetTimers);
    WriteOplRegister(kOplTimerControl, kOplResetIrq);
    uint8_t first = OplStatus() & kOplStatusBits;
    // Timer 1 is loaded and started, and after the wait its expiry must show in the top status
    // bits as exactly 0xC0.
    WriteOplRegister(kOplTimer1, 0xFF);
    WriteOplRegister(kOplTimerControl, kOplStartTimer1);
    OplDelay(200);
    uint8_t second = OplStatus() & kOplStatusBits;
    // The timers are reset again whether or not the test passed.
    WriteOplRegister(kOplTimerControl, kOplResetTimers);
    WriteOplRegister(kOplTimerControl, kOplResetIrq);
    // A chip that fails either status check gives 0. One that passes gives 1 or 2, chosen by its
    // full status byte.
    if (first != 0 || second != kOplTimer1Done) return 0;
    return OplStatus() == 6 ? 1 : 2;
}
