// The fatal-error reporter.
#include "general/doserror.h"

#include <cstdarg>
#include <cstdio>

#include "general/main.h"
#include "platform/debug.h"
#include "platform/machine.h"

namespace {
constexpr char kWhere[] = "C:general\\doserror.cpp";
constexpr char kPrefix[] = "ERROR! ";

// Sizes the text with a first vsnprintf on a copy of the list, since that call uses the list up,
// then writes into a string of that length; size()+1 lets the terminator land in the string's own
// closing byte. A negative count gives an empty string.
std::string Format(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}
}  // namespace

ErrorReporter g_ErrorReporter;

std::string Formatted(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = Format(format, args);
    va_end(args);
    return text;
}

// With the prefix null, the next Begin puts back the default prefix.
void InitErrorModule() { g_ErrorReporter.messagePrefix = nullptr; }

// Resets the whole record, so output and detail of an earlier report never carry over, and a
// detail noted before this call is lost.
void ErrorReporter::NoteSite(const char* location, int line) {
    report_ = Report{};
    report_.location = location;
    report_.line = line;
}

ErrorReporter& ErrorReporter::Begin() {
    platform::DebuggerBreak();
    if (messagePrefix == nullptr) messagePrefix = kPrefix;
    // Back to the text screen first, so the line can be read.
    struct Reporting {
        // Binds to the member flag, which the initializer sets true; the destructor clears it when
        // Begin returns, so the flag is true only while the screen is shut down and the prefix
        // printed.
        bool& flag;
        ~Reporting() { flag = false; }
    } reporting{this->reporting = true};
    // The screen is recorded before ShutDown so the report tells which one was open.
    report_.closedScreen = g_ScreenRecord;
    GetSet::ShutDown(g_GetSet);
    std::fputs(messagePrefix, stdout);
    report_.output = messagePrefix;
    return *this;
}

ErrorReporter& ErrorReporter::Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = Format(format, args);
    va_end(args);
    std::fputs(text.c_str(), stdout);
    // Appended so the record holds what stdout showed.
    report_.output += text;
    return *this;
}

void ErrorReporter::PrintAndExit(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = Format(format, args);
    va_end(args);
    std::fputs(text.c_str(), stdout);
    std::fputs("\n", stdout);
    // Only message reports, whose line NoteSite set to -1, keep the text as their message.
    if (report_.line < 0) report_.message = text;
    report_.output += text + "\n";
    if (!report_.detail.empty()) {
        std::fputs(report_.detail.c_str(), stdout);
        std::fputs("\n", stdout);
        report_.output += report_.detail + "\n";
    }
    platform::DebuggerBreak();
    platform::TheMachine().Exit(1);
}

void ErrorReporter::OpenLog() {
    // Mode "w" empties main.log each run; a log that cannot open is fatal.
    logStream = std::fopen("main.log", "w");
    if (logStream == nullptr) FatalMessage(kWhere, fatal_text::kOpenLogFile);
}

void ErrorReporter::Log(const char* format, ...) {
    // Does nothing before OpenLog or after CloseLog.
    if (logStream == nullptr) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(logStream, format, args);
    va_end(args);
}

void ErrorReporter::CloseLog() {
    if (logStream != nullptr) std::fclose(logStream);
    logStream = nullptr;
}

void ErrorReporter::BreakOnBlank(bool keyWaiting, int key) {
    if (keyWaiting && key == ' ') platform::DebuggerBreak();
}

void FatalLine(const char* location, int line) { FatalLine(location, line, std::string()); }

void FatalLine(const char* location, int line, const std::string& detail) {
    g_ErrorReporter.NoteSite(location, line);
    g_ErrorReporter.NoteDetail(detail);
    // Location and line print run together: loadlib's kWhere with kLineFileNotHead (79) gives
    // "ERROR! C:files\loadlib.cpp79 " and then a newline.
    std::string format = std::string(location) + "%i ";
    g_ErrorReporter.Begin().PrintAndExit(format.c_str(), line);
}

void FatalMessageAbout(const char* location, const char* message, const std::string& detail) {
    g_ErrorReporter.NoteSite(location, -1);
    g_ErrorReporter.NoteDetail(detail);
    // Prints "ERROR! location: message"; the -1 marks it a message report for PrintAndExit.
    std::string where = std::string(location) + ": ";
    g_ErrorReporter.Begin().Print("%s", where.c_str()).PrintAndExit("%s", message);
}

void FatalMessage(const char* location, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string message = Format(format, args);
    va_end(args);
    FatalMessageAbout(location, message.c_str(), std::string());
}
