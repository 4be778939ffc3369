#pragma once

#include <filesystem>

// Every test starts in a fresh temporary directory that is also HOME, TEMP and the
// XDG directories, with the machine's tamber, font, backend and video settings unset and SDL
// pointed at its dummy drivers. The test program's main installs this for each test.
namespace tamber_test {

// The current test's private directory (also the current directory at its start).
const std::filesystem::path &TestDir();

// Writes text to a file below TestDir() (or at an absolute path), creating parent folders.
void WriteFile(const std::filesystem::path &path, const std::string &text);

// The whole content of a file; an empty string when it cannot be read.
std::string ReadFile(const std::filesystem::path &path);

}  // namespace tamber_test
