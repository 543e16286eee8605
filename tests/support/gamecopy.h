// A fixture on a private copy of the installed demo game in drive C:, for
// the screen tests in which the game writes files (the settings file). Base
// is any fixture with the screen tests' driveC.
#pragma once
#include <unistd.h>

#include <cctype>
#include <string>

#include "support/files.h"

namespace testscreen {

template <typename Base>
class OnGameCopy : public Base {
protected:
    explicit OnGameCopy(const std::string& prefix) {
        copy = testfiles::fs::temp_directory_path() / (prefix + std::to_string(::getpid()));
        testfiles::fs::remove_all(copy);
        testfiles::fs::copy(BRV_BINARY_DIR "/demo/game", copy, testfiles::fs::copy_options::recursive);
        copyText = copy.string();
        this->driveC = copyText.c_str();
    }
    ~OnGameCopy() override { testfiles::fs::remove_all(copy); }
    // The settings file, whatever the case of its name on the host.
    testfiles::fs::path SettingsFile() const {
        for (const auto& entry : testfiles::fs::directory_iterator(copy / "SAVES")) {
            std::string name = entry.path().filename().string();
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (name == "settings.cfg") return entry.path();
        }
        return copy / "SAVES" / "settings.cfg";
    }
    testfiles::fs::path copy;
    std::string copyText;
};

}  // namespace testscreen
