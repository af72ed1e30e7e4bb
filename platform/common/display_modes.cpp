/*
 * Models a display as a list of modes with two indexes into it: the mode in force and the registry
 * mode. Set installs the list, Enum describes an entry, and Change looks for a match before it
 * moves either index. Current indexes the list unchecked, so it needs a successful Set first.
 */
#include "display_modes.h"

#include <stddef.h>

namespace plat {

bool ModeList::Set(const std::vector<DisplayMode>& modes, size_t current) {
    // A refused list leaves the previous one in force.
    if (modes.empty() || current >= modes.size()) return false;
    m_modes = modes;
    m_current = m_registry = current;
    changes = 0;
    return true;
}

bool ModeList::Enum(DWORD index, DEVMODEA* dm) const {
    if (!dm || m_modes.empty()) return false;
    size_t i;
    if (index == ENUM_CURRENT_SETTINGS)
        i = m_current;
    else if (index == ENUM_REGISTRY_SETTINGS)
        i = m_registry;
    else if (index < m_modes.size())
        i = index;
    else
        return false;
    const DisplayMode& m = m_modes[i];
    dm->dmDriverExtra = 0;
    dm->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFLAGS | DM_DISPLAYFREQUENCY;
    dm->dmBitsPerPel = static_cast<DWORD>(m.bits);
    dm->dmPelsWidth = static_cast<DWORD>(m.width);
    dm->dmPelsHeight = static_cast<DWORD>(m.height);
    dm->dmDisplayFlags = 0;
    dm->dmDisplayFrequency = static_cast<DWORD>(m.frequency);
    // Position and orientation are reported only for the two special indexes, not for plain list
    // entries.
    if (index == ENUM_CURRENT_SETTINGS || index == ENUM_REGISTRY_SETTINGS) {
        dm->dmFields |= DM_POSITION | DM_DISPLAYORIENTATION;
        dm->dmPosition.x = 0;
        dm->dmPosition.y = 0;
        dm->dmDisplayOrientation = DMDO_DEFAULT;
    }
    return true;
}

LONG ModeList::Change(const DEVMODEA* dm, DWORD flags, bool* changed) {
    *changed = false;
    const DWORD known = CDS_UPDATEREGISTRY | CDS_TEST | CDS_FULLSCREEN | CDS_GLOBAL | CDS_SET_PRIMARY | CDS_NORESET |
                        CDS_RESET;
    // Flags are checked before anything else, so an unknown bit fails whatever the mode.
    if (flags & ~known) return DISP_CHANGE_BADFLAGS;
    if (m_modes.empty()) return DISP_CHANGE_FAILED;
    size_t found;
    if (!dm) {
        found = m_registry;  // back to the registry mode
    } else {
        // The caller's structure must reach at least to the end of dmDisplayFrequency, the last
        // field read here.
        if (dm->dmSize < offsetof(DEVMODEA, dmICMMethod)) return DISP_CHANGE_BADMODE;
        // Fields not flagged in dmFields keep the value in force: giving only a width at 800 x 600
        // still asks for height 600.
        DisplayMode want = m_modes[m_current];
        bool freqGiven = (dm->dmFields & DM_DISPLAYFREQUENCY) != 0;
        if (dm->dmFields & DM_BITSPERPEL) want.bits = static_cast<int>(dm->dmBitsPerPel);
        if (dm->dmFields & DM_PELSWIDTH) want.width = static_cast<int>(dm->dmPelsWidth);
        if (dm->dmFields & DM_PELSHEIGHT) want.height = static_cast<int>(dm->dmPelsHeight);
        if (freqGiven) want.frequency = static_cast<int>(dm->dmDisplayFrequency);
        if ((dm->dmFields & DM_DISPLAYORIENTATION) && dm->dmDisplayOrientation != DMDO_DEFAULT)
            return DISP_CHANGE_BADMODE;
        // The list size stands for "nothing found".
        found = m_modes.size();
        // With 75 Hz in force and a size offered at 60 and then 75, the 60 Hz entry is taken first
        // and the 75 Hz one replaces it.
        for (size_t i = 0; i < m_modes.size(); ++i) {
            const DisplayMode& m = m_modes[i];
            if (m.width != want.width || m.height != want.height || m.bits != want.bits) continue;
            if (freqGiven && m.frequency != want.frequency) continue;
            // Without a rate, the one in force is kept when the mode offers it.
            if (found == m_modes.size() || (!freqGiven && m.frequency == m_modes[m_current].frequency)) found = i;
        }
        if (found == m_modes.size()) return DISP_CHANGE_BADMODE;
        // A test stops here, before the refusal switch and without moving an index.
        if (flags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
    }
    if (refuse) return DISP_CHANGE_FAILED;
    *changed = found != m_current;
    // Choosing the mode already in force succeeds but is not counted.
    if (*changed) ++changes;
    m_current = found;
    if (dm && (flags & CDS_UPDATEREGISTRY)) m_registry = found;
    return DISP_CHANGE_SUCCESSFUL;
}

}  // namespace plat
