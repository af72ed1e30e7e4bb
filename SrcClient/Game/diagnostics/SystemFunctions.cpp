/*
 * Looks a function up once: the flag is set before the search, so a failure at any step leaves
 * null as the lasting answer.
 */
#include "SystemFunctions.h"

CBoundFunction::CBoundFunction(const char* module, const char* name)
    : m_module(module), m_name(name), m_address(nullptr), m_looked(false) {}

FARPROC CBoundFunction::Get() {
    if (m_looked) return m_address;
    m_looked = true;
    if (!m_module || !m_name) return nullptr;
    HMODULE module = GetModuleHandleA(m_module);
    if (!module) module = LoadLibraryA(m_module);
    if (!module) return nullptr;
    m_address = GetProcAddress(module, m_name);
    return m_address;
}
