// Test support for the print log: while a PrintLog lives, every text the
// printer prints is kept in it, so a test can see what a screen printed.
#pragma once
#include <string>
#include <vector>

#include "text/textref.h"

namespace testprint {

class PrintLog {
public:
    PrintLog() { g_PrintLog = &texts; }
    ~PrintLog() { g_PrintLog = nullptr; }
    PrintLog(const PrintLog&) = delete;
    PrintLog& operator=(const PrintLog&) = delete;

    // The printed strings, in order.
    std::vector<std::string> Strings() const {
        std::vector<std::string> out;
        for (const PrintedText& t : texts) out.push_back(t.text);
        return out;
    }
    void Clear() { texts.clear(); }

    std::vector<PrintedText> texts;
};

}  // namespace testprint
