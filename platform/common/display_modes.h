// The list of display modes behind EnumDisplaySettingsA and ChangeDisplaySettingsA, shared by
// the POSIX implementation and the Windows routing of the test list. Not locked: callers
// hold their own lock.
#ifndef CLIENT_PLATFORM_COMMON_DISPLAY_MODES_H
#define CLIENT_PLATFORM_COMMON_DISPLAY_MODES_H

#include "../win32.h"

#include <vector>

namespace plat {

struct DisplayMode {
    int width, height, bits, frequency;
};

class ModeList {
public:
    // A list of at least one mode; current is in force and is the registry mode.
    bool Set(const std::vector<DisplayMode>& modes, size_t current);
    bool Empty() const { return m_modes.empty(); }
    const DisplayMode& Current() const { return m_modes[m_current]; }
    // EnumDisplaySettingsA for this list (ENUM_CURRENT_SETTINGS, ENUM_REGISTRY_SETTINGS or an
    // index).
    bool Enum(DWORD index, DEVMODEA* dm) const;
    // ChangeDisplaySettingsA for this list; *changed tells whether the mode in force changed.
    LONG Change(const DEVMODEA* dm, DWORD flags, bool* changed);
    bool refuse = false;
    int changes = 0;

private:
    std::vector<DisplayMode> m_modes;
    size_t m_current = 0, m_registry = 0;
};

}  // namespace plat

#endif
