// The fatal-error reporter: the system's one failure path. A report restores
// the text screen, prints "ERROR! ", the location and the message on
// standard output and ends the program with exit code 1.
#pragma once
#include <cstdio>
#include <string>

class ErrorReporter {
public:
    ErrorReporter& Begin();
    ErrorReporter& Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    [[noreturn]] void PrintAndExit(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // The log routines exist but nothing calls them.
    void OpenLog();
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void CloseLog();
    // A breakpoint when a key is waiting and it is a blank; nothing calls it.
    void BreakOnBlank(bool keyWaiting, int key);

    // What the report in progress (or the last one) said, for tests and for
    // the machine's exit routine: the location without its ending, the line
    // (-1 for the message form), the formatted message, the second line of
    // a report about damaged data and the whole output.
    struct Report {
        std::string location;
        int line = -1;
        std::string message;
        std::string detail;
        std::string output;
        // The screen record the report shut down to show its line (none
        // when there was none): whoever held it knows it is gone.
        const void* closedScreen = nullptr;
    };
    const Report& LastReport() const { return report_; }
    void NoteSite(const char* location, int line);
    // The report in progress ends with this line after its own: which data
    // file is damaged and what was wrong with it.
    void NoteDetail(const std::string& detail) { report_.detail = detail; }

    std::FILE* logStream = nullptr;
    const char* messagePrefix = nullptr;
    // Set while a report puts the screen back: the screen's own checks,
    // which would report again, stand down.
    bool reporting = false;

private:
    Report report_;
};

extern ErrorReporter g_ErrorReporter;

// A line-form site: "ERROR! " + location + line + " ". `location` is the
// module's source path with its extension, e.g. "C:files\\fileman.cpp".
[[noreturn]] void FatalLine(const char* location, int line);
// A message-form site: "ERROR! " + location + ": " + the formatted message.
[[noreturn]] void FatalMessage(const char* location, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// A line-form site whose condition is damaged data: its own line, then
// `detail` on a second line, so that a player or a packager knows which
// file to replace (see RefuseDataFile, files/fileman.h).
[[noreturn]] void FatalLine(const char* location, int line, const std::string& detail);
// The same for a message-form site: its message, printed as it stands, then `detail`.
[[noreturn]] void FatalMessageAbout(const char* location, const char* message, const std::string& detail);

// A text formatted as printf does: the second lines of reports are made with it.
std::string Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));

void InitErrorModule();

// The message texts of the message-form sites, exactly as the system prints
// them. Each module passes its own location with the message.
namespace fatal_text {
inline constexpr char kCreateScreenRecord[] = "C:general\\main:Failed to create screen record\n";
inline constexpr char kInitFileSystem[] = "C:general\\main:Failed to init file system\n";
inline constexpr char kInitialiseScreenRecord[] =
    "C:general\\main:Failed to initialise screen record\n";
inline constexpr char kBitFieldRange[] =
    "(val<=max && val>=min) && (\"Bit field index out of range\")";
inline constexpr char kLockTuneMemory[] = "Could not lock the tune memory!\n";
inline constexpr char kInitSequence[] = "Cannot initialise sequence!\n";
inline constexpr char kOutOfRange[] = "Out of range!\n";
inline constexpr char kPlaySample[] = "Could not play the sample!\n";
inline constexpr char kSecureSample[] = "Could not secure the sample memory!\n";
inline constexpr char kSmackerFinished[] = "smk && \"Smk small has finished badly\\n\"";
inline constexpr char kOpenLogFile[] = "C:general\\doserror:Can't open log file.";
inline constexpr char kCdFileNotInArea[] = "Requested CD file is not in the current area";
inline constexpr char kStillSeeking[] = "Still seeking in different file";
inline constexpr char kCdSeekFailed[] = "(cmdstatus&0x0100)&&(\"CD Seek request failed\")";
inline constexpr char kCdHeadLocationFailed[] =
    "(cmdstatus&0x0100)&&(\"Request for CD head location failed\")";
inline constexpr char kFileLoadMemory[] = "Failed to allocate memory for file load";
inline constexpr char kSkipReadMemory[] = "Failed to allocate memory for skip read";
inline constexpr char kSeekPastEnd[] = "Seek past end of file";
inline constexpr char kDosMemRequest[] = "DOS mem request failed for %d";
inline constexpr char kWidthNotDivisible[] = "Input width is not divisible by virtual resolution!";
inline constexpr char kWriteAfterScreen[] = "Off screen write after screen at %i";
inline constexpr char kWriteBeforeScreen[] = "Off screen write before screen at %i";
inline constexpr char kKitAllocFailed[] = "Smacker/Miles alloc Failed for %i.\n";
inline constexpr char kNoRootsDir[] = "Can't find ROOTS.DIR";
inline constexpr char kFileMissing[] = "File does not exist for reading(%x=%s)";
// The byte and megabyte counts at full width, so that a request of 2 GB or
// more is printed as it was made.
inline constexpr char kMemoryRequest[] = "Memory request failed for %llibytes (%2lliM%4iK%4iB)";
inline constexpr char kNewsMissing[] = "News requested but not provided";
}  // namespace fatal_text
