// The chat window suite's fixture: a scratch root (the current folder, holding config.ini and
// the popup's pictures), a plain game window, the user interface's chat windows on the
// window library's desktop, a recording UI manager and the chat-client stand-in bound.
#ifndef TESTS_CHATWND_SUPPORT_H
#define TESTS_CHATWND_SUPPORT_H

#include "FakeUiManager.h"
#include "IndependentChatWnd.h"
#include "XWindow.h"
#include "test_paths.h"
#include "win32.h"

#include <gtest/gtest.h>

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace chattest {

// Where the game window lies on the screen.
const int kGameLeft = 400;
const int kGameTop = 120;

// The chat windows' rectangles in the game window (their normal rectangles).
const RECT kNormalRect451 = {10, 400, 260, 560};
const RECT kNormalRect474 = {10, 300, 260, 390};
const RECT kNormalRect501 = {10, 200, 260, 290};

using RecordingUi = testsupport::FakeUiManager;

bool operator==(const RECT& a, const RECT& b);
std::string Str(const RECT& r);

// A .bmp of 24 bits per pixel (colour (x, y) as 0xRRGGBB, y = 0 the top row) or of 16 bits
// (colour (x, y) as RGB565, in bit fields of 5, 6 and 5 bits).
std::string PictureBmp(int width, int height, int bits, const std::function<DWORD(int, int)>& colour);
// A .bmp of 24 bits per pixel and a .tga of 24 bits, one colour (0xRRGGBB) throughout.
std::string SolidBmp(int width, int height, DWORD rgb);
std::string SolidTga(int width, int height, DWORD rgb);

// Dispatches every waiting message of this thread.
void Pump();

class ChatWndTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    CIndependentChatWnd* Chat() { return GetIndependentChatWnd(); }
    // The popup destroyed, its canvases released and its flags and layout as at start.
    static void ResetChat();
    // Full screen on (the display modes of the test list) or back to the window.
    void SetFullscreen(bool on);
    // config.ini of the root := the text (lines of "key=value" under "[Option]").
    void WriteConfig(const std::string& optionLines);
    std::string Setting(const char* key);
    // Creates the popup under the game window (the chat client bound first when asked).
    void CreatePopup(bool withChatClient = true);
    // Puts the mouse at the point of the popup's client area.
    void MoveCursorInPopup(int x, int y);
    // Writes the popup's background and the hand cursor into the root.
    void WritePictures(DWORD background, DWORD hand);
    // The desktop's journal entries since the last clear.
    std::vector<std::string> Journal();
    void ClearJournal();

    std::unique_ptr<testsupport::ScratchDir> m_scratch;
    HWND m_game = nullptr;
    RecordingUi m_ui;
    std::unique_ptr<XWindow> m_frame;  // 472; the three chat windows are its children
    std::unique_ptr<XWindow> m_normal, m_system, m_loudspeaker;
    std::unique_ptr<XWindow> m_tooltip;
    std::vector<std::pair<HWND, UINT>> m_forwarded;  // what reached the application's handler
};

}  // namespace chattest

#endif
