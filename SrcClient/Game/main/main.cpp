// The Game program's entry point. Windows starts it at WinMain with the command line after
// the program name; on POSIX main() builds that command line from its arguments and first
// registers the main window's skin with the platform's resources (a Windows build carries
// them in its resource script), and has a request to end the process (`kill`, Ctrl+C) close
// the window, as Windows' taskkill does, so that the client shuts down as from its close box.
#include "GameMain.h"
#include "SkinBitmaps.h"
#include "win32.h"

#if defined(_WIN32)

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
    return GameWinMain(instance, previous, commandLine, showCommand);
}

#else

#include "platform_ext.h"

#include <string>

namespace {

// An argument as the Windows runtime would split it back: quoted when it holds a blank or a
// quote, inner quotes and the backslashes before them escaped.
std::string QuoteArgument(const std::string& a) {
    if (!a.empty() && a.find_first_of(" \t\"") == std::string::npos) return a;
    std::string out = "\"";
    size_t slashes = 0;
    for (char c : a) {
        if (c == '\\') {
            ++slashes;
            continue;
        }
        out.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
        slashes = 0;
        out.push_back(c);
    }
    out.append(slashes * 2, '\\');
    out.push_back('"');
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine.push_back(' ');
        commandLine += QuoteArgument(argv[i] ? argv[i] : "");
    }
    HINSTANCE instance = GetModuleHandleA(nullptr);
    RegisterSkinResources(instance);
    PlatCloseWindowsOnEndRequest();
    return GameWinMain(instance, nullptr, &commandLine[0], SW_SHOWDEFAULT);
}

#endif
