// The independent chat window (see IndependentChatWnd.h).
#include "IndependentChatWnd.h"

#include <cstring>

CSysWindow::CSysWindow() : m_hInstance(nullptr), m_hWnd(nullptr) {
    m_szClassName[0] = 0;
    m_szTitle[0] = 0;
}

// Each name is cut to 63 characters. strncpy writes no terminator when the source fills the space,
// so the last byte is set by hand; a null name leaves its string empty.
void CSysWindow::SetNames(const char* className, const char* title) {
    m_szClassName[0] = 0;
    m_szTitle[0] = 0;
    if (className) {
        strncpy(m_szClassName, className, sizeof(m_szClassName) - 1);
        m_szClassName[sizeof(m_szClassName) - 1] = 0;
    }
    if (title) {
        strncpy(m_szTitle, title, sizeof(m_szTitle) - 1);
        m_szTitle[sizeof(m_szTitle) - 1] = 0;
    }
}

// Both window steps answer FALSE and leave m_hWnd as the constructor set it, so GetWindow then
// answers null.
BOOL CSysWindow::RegisterClass(HINSTANCE, WNDPROC) { return FALSE; }
BOOL CSysWindow::Create(HINSTANCE, int, HWND) { return FALSE; }

CIndependentChatWnd::CIndependentChatWnd()
    : m_pFrontCanvas(nullptr), m_pBackCanvas(nullptr), m_bInChat(0), m_bIndependent(0),
      m_nDisabled(0), m_bHidden(0) {}

CIndependentChatWnd::~CIndependentChatWnd() {}

void CIndependentChatWnd::Show(int) {}
void CIndependentChatWnd::SetIndependentStyle(int) {}
unsigned char CIndependentChatWnd::GetIndependentStyle() { return m_bIndependent; }
// The number is kept as given, not reduced to 0 or 1, and IsDisabled hands the same number back.
void CIndependentChatWnd::SetDisabled(int on) { m_nDisabled = on; }
int CIndependentChatWnd::IsDisabled() { return m_nDisabled; }
BOOL CIndependentChatWnd::Create(HINSTANCE, HWND) { return FALSE; }
BOOL CIndependentChatWnd::CreateCanvases(ITrace*) { return FALSE; }
void CIndependentChatWnd::ReleaseCanvases() {}
void CIndependentChatWnd::SetInIndependentChat(unsigned char in) { m_bInChat = in; }
unsigned char CIndependentChatWnd::IsInIndependentChat() { return m_bInChat; }
void CIndependentChatWnd::Update() {}
void CIndependentChatWnd::Present() {}
void CIndependentChatWnd::OnBossKey() {}
HWND CIndependentChatWnd::GetWindow() { return m_Window.m_hWnd; }

// The object is made on the heap at the first call and is not deleted here, so the pointer stays
// good while static objects are being destroyed.
CIndependentChatWnd* GetIndependentChatWnd() {
    static CIndependentChatWnd* s_pWnd = new CIndependentChatWnd();
    return s_pWnd;
}
