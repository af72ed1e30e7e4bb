// Helpers shared by the test suites: a scratch folder per test, made under the current
// folder and removed afterwards, entered as the current folder while the guard lives.
#ifndef CLIENT_TESTS_SUPPORT_TEST_PATHS_H
#define CLIENT_TESTS_SUPPORT_TEST_PATHS_H

#include <stdint.h>

#include <string>

namespace testsupport {

// Writes bytes to a file (Windows-form path); answers success.
bool WriteFileBytes(const std::string& path, const std::string& bytes);
// Reads a whole file (Windows-form path); answers false when it cannot be opened.
bool ReadFileBytes(const std::string& path, std::string* out);
// A 24-bit .bmp of RGB565 pixels (width x height, rows top first), for images to be looked at.
std::string Rgb565Bmp(int width, int height, const uint16_t* pixels);
// The path of a file beside the test program (Windows form).
std::string BesideTheProgram(const std::string& name);
// Removes a folder tree given in Windows form, relative to the current folder.
void RemoveTree(const std::string& path);

class ScratchDir {
public:
    // Creates "scratch_<name>_<pid>" in the current folder and makes it current.
    explicit ScratchDir(const std::string& name);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    // The folder in Windows form, absolute.
    const std::string& Path() const { return m_path; }

private:
    std::string m_previous;
    std::string m_name;
    std::string m_path;
};

}  // namespace testsupport

#endif
