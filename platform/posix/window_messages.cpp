// Thread message queues, sending and posting, input turned into messages, hot keys, the
// thread's key state, DefWindowProcA and its move and size loop, and the input controls.
#include "window_internal.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

namespace plat {
namespace win {
namespace {

// The cap counts only a queue's posted messages; sent messages and input events are not limited by
// it. PostTo refuses the next one with ERROR_NOT_ENOUGH_QUOTA.
const size_t kPostLimit = 10000;

// Maps a thread id to its queue. The map is allocated once and not destroyed, so a thread that
// ends during process exit can still remove itself in EndQueue. Use it only with the window lock
// held.
std::map<DWORD, ThreadQueue*>& Queues() {
    static auto* m = new std::map<DWORD, ThreadQueue*>;
    return *m;
}

// The mods field keeps the flags as registered, MOD_NOREPEAT included, so comparisons must mask it
// down to the four modifier keys. A null hwnd makes WM_HOTKEY a thread message for the registering
// thread.
struct HotKey {
    HWND hwnd;
    DWORD thread;
    int id;
    UINT mods;
    UINT vk;
};

// Input state shared by all threads and guarded by the window lock. The async table follows
// injected input at once (bit 0x80 means down), while each ThreadQueue's own keys table changes
// only as that thread takes its input.
struct InputState {
    POINT cursor{0, 0};
    BYTE async[256] = {};
    HWND capture = nullptr;
    std::vector<HotKey> hotKeys;
};

InputState& In() {
    static InputState* s = new InputState;
    return *s;
}

void EndQueue(ThreadQueue* q);

// Ends the thread's queue when the thread exits, through the thread_local destructor. A thread
// that never created a queue has nothing to end.
struct QueueHolder {
    ThreadQueue* q = nullptr;
    ~QueueHolder() {
        if (q) EndQueue(q);
    }
};
thread_local QueueHolder t_queue;

// Takes the queue out of the map, then answers the messages still waiting in it with 0. Without
// those answers their senders would sit in WaitAnswer for good.
void EndQueue(ThreadQueue* q) {
    Hold g(WinLock());
    q->alive = false;
    Queues().erase(q->threadId);
    for (auto& s : q->sent) {
        s->result = 0;
        s->done = true;
    }
    q->sent.clear();
    // A sender sleeps on its own queue's condition variable and the sent record does not say who
    // it is, so every queue is woken and each waiter checks its own record.
    for (auto& kv : Queues()) kv.second->wake.notify_all();
    delete q;
    t_queue.q = nullptr;
}

// Builds the MK_ flags from the async table, so call it after the table has been updated and with
// the lock held. Left button plus Shift gives MK_LBUTTON | MK_SHIFT, which is 1 | 4 = 5.
WORD MkFlags() {
    const BYTE* a = In().async;
    WORD mk = 0;
    if (a[VK_LBUTTON] & 0x80) mk |= MK_LBUTTON;
    if (a[VK_RBUTTON] & 0x80) mk |= MK_RBUTTON;
    if (a[VK_MBUTTON] & 0x80) mk |= MK_MBUTTON;
    if (a[VK_SHIFT] & 0x80) mk |= MK_SHIFT;
    if (a[VK_CONTROL] & 0x80) mk |= MK_CONTROL;
    return mk;
}

// The thread that gets mouse input at a point: the capture's, else the window's under it.
ThreadQueue* MouseQueue(POINT pt) {
    HWND target = In().capture;
    if (!target) {
        WindowRef w = WindowAt(pt);
        if (w) target = w->handle;
    }
    WindowRef w = FindWindowRef(target);
    return w ? QueueOf(w->threadId) : nullptr;
}

// Keys go to the thread of the focus window, else of the active window. With neither the answer is
// null, and Push then discards the event.
ThreadQueue* KeyQueue() {
    HWND target = FocusWindow();
    if (!target) target = ActiveWindow();
    WindowRef w = FindWindowRef(target);
    return w ? QueueOf(w->threadId) : nullptr;
}

uint64_t g_inputSeq = 0;

// Appends an event and wakes its reader; the caller holds the lock. With coalesce set, a move
// replaces a move at the back of the queue: three moves in a row leave only the last position, but
// a button event between them keeps the moves apart.
void Push(ThreadQueue* q, InputEvent e, bool coalesce) {
    if (!q) return;
    // Each push gets a fresh number, even when an event replaces another or moves to another
    // thread. TakeInput compares the number to notice that the front event changed while it had
    // the lock released.
    e.seq = ++g_inputSeq;
    if (coalesce && e.kind == InputKind::MouseMove && !q->input.empty() && q->input.back().kind == InputKind::MouseMove) {
        q->input.back() = e;
    } else {
        q->input.push_back(e);
    }
    WakeQueue(q);
}

// Folds the left and right variants into one code, for example VK_RSHIFT into VK_SHIFT. Key
// messages carry the folded code, and hot keys match on either form.
UINT GenericKey(UINT vk) {
    switch (vk) {
        case VK_LSHIFT:
        case VK_RSHIFT: return VK_SHIFT;
        case VK_LCONTROL:
        case VK_RCONTROL: return VK_CONTROL;
        case VK_LMENU:
        case VK_RMENU: return VK_MENU;
        default: return vk;
    }
}

// Gives the modifiers in the MOD_ form that hot keys are registered with. Either Windows key
// counts as MOD_WIN.
UINT CurrentMods() {
    const BYTE* a = In().async;
    UINT m = 0;
    if (a[VK_MENU] & 0x80) m |= MOD_ALT;
    if (a[VK_CONTROL] & 0x80) m |= MOD_CONTROL;
    if (a[VK_SHIFT] & 0x80) m |= MOD_SHIFT;
    if ((a[VK_LWIN] | a[VK_RWIN]) & 0x80) m |= MOD_WIN;
    return m;
}

// Stamps the message with the time and cursor position of the posting, not of the later retrieval.
// The caller holds the lock. On a missing or full queue it sets the last error and answers false.
bool PostTo(ThreadQueue* q, HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (!q) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return false;
    }
    if (q->posted.size() >= kPostLimit) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return false;
    }
    MSG m;
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = w;
    m.lParam = l;
    m.time = GetTickCount();
    m.pt = In().cursor;
    q->posted.push_back(m);
    WakeQueue(q);
    return true;
}

// A filter of -1 accepts only messages without a window, and a null filter accepts those of any
// window. A range of 0 to 0 means no range; otherwise both ends are included.
bool Matches(const MSG& m, HWND filter, UINT mn, UINT mx) {
    if (filter == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) {
        if (m.hwnd) return false;
    } else if (filter && m.hwnd != filter) {
        return false;
    }
    if (mn == 0 && mx == 0) return true;
    return m.message >= mn && m.message <= mx;
}

// Runs the messages other threads sent to this one. Takes and gives back the lock.
void RunSent(Hold& g, ThreadQueue* q) {
    // The entry is removed before its procedure runs, so a nested message loop inside that
    // procedure cannot run it a second time. The deque is checked afresh on each turn because it
    // may change while the lock is released.
    while (!q->sent.empty()) {
        std::shared_ptr<SentMessage> s = q->sent.front();
        q->sent.pop_front();
        WNDPROC proc = nullptr;
        bool valid = false;
        // Entries with a task come from RunOnOwner and need no window procedure. For a message the
        // window is looked up now, since it may have been destroyed after the send; the answer is
        // then 0.
        if (!s->task) {
            WindowRef w = FindWindowRef(s->hwnd);
            valid = w && w->threadId == q->threadId;
            if (valid) proc = w->proc;
        }
        // The procedure may send, post or run its own loop, which needs other threads to get the
        // lock. QueueOf takes the same lock while callers hold it, so the lock is recursive and
        // this gives back one level only: call RunSent with the lock held exactly once.
        g.unlock();
        LRESULT r = 0;
        if (s->task)
            s->task();
        else if (valid)
            r = CallProc(proc, s->hwnd, s->msg, s->wParam, s->lParam);
        g.lock();
        // The result is stored before done, and both under the lock, so a waiter that sees done
        // also sees the result.
        s->result = r;
        s->done = true;
        for (auto& kv : Queues()) kv.second->wake.notify_all();
    }
}

// Waits until the sent record is answered, running messages sent to this thread meanwhile.
LRESULT WaitAnswer(std::shared_ptr<SentMessage> s) {
    // Fetching the queue first makes sure this thread has one in the map, because the wake-ups for
    // an answer go only to queues found there.
    ThreadQueue* me = CurrentQueue();
    Hold g(WinLock());
    while (!s->done) {
        // Serving incoming messages while waiting is what lets two threads send to each other at
        // the same time without both getting stuck.
        RunSent(g, me);
        // RunSent may have released the lock, and the answer may have come in that time. Its
        // wake-up is then already spent, so waiting without this check could last forever.
        if (s->done) break;
        me->wake.wait(g);
    }
    return s->result;
}

// Brings the thread's key table up to date with one event, as that event leaves the queue.
// GetKeyState and TranslateMessage therefore see the keys as they were at the message being
// handled, not as they are now.
void UpdateThreadKeys(ThreadQueue* q, const InputEvent& e) {
    if (e.kind == InputKind::MouseButton) {
        static const UINT vks[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
        BYTE& k = q->keys[vks[e.button]];
        k = e.down ? BYTE((k ^ 1) | 0x80) : BYTE(k & 1);
        return;
    }
    if (e.kind != InputKind::Key) return;
    auto set = [&](UINT vk) {
        BYTE& k = q->keys[vk & 0xFF];
        // Bit 0x80 means down and bit 1 is the toggle, which flips on a fresh press but not on
        // auto-repeat. From 0x00, press, release, press, release gives 0x81, 0x01, 0x80, 0x00.
        // CharOfKey reads Caps Lock from the toggle bit.
        k = e.down ? BYTE((e.prevDown ? k : (k ^ 1)) | 0x80) : BYTE(k & 1);
    };
    set(e.vk);
    UINT gen = GenericKey(e.vk);
    if (gen != e.vk) set(gen);
}

// The button number is 0 for left, 1 for right and 2 for middle. It indexes the tables directly;
// InjectMouseButton lets no other value in.
UINT MouseMessage(const InputEvent& e) {
    if (e.kind == InputKind::MouseMove) return WM_MOUSEMOVE;
    static const UINT down[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static const UINT up[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    return e.down ? down[e.button] : up[e.button];
}

// Turns the first input event into a message for this thread. Answers false when there is
// none to hand out now; consumed events (eaten clicks, events for nobody) are dropped and
// the next is tried; events for another thread's window move to that thread.
bool TakeInput(Hold& g, ThreadQueue* q, MSG* out, HWND filter, UINT mn, UINT mx, bool remove) {
    while (!q->input.empty()) {
        // A copy, not a reference: the lock is released further down, and the front event may be
        // replaced or removed meanwhile.
        InputEvent e = q->input.front();
        // Even an event that reaches no window updates the key table, or a key could appear to
        // stay down after its release was discarded.
        auto drop = [&] {
            if (!q->input.empty()) q->input.pop_front();
            UpdateThreadKeys(q, e);
        };
        if (e.kind == InputKind::Key) {
            HWND target = FocusWindow();
            bool noFocus = !target;
            if (!target) target = ActiveWindow();
            WindowRef w = FindWindowRef(target);
            if (!w) {
                drop();
                continue;
            }
            // The focus may have moved to another thread since the event was queued. The event
            // goes to the back of that thread's queue, and this thread's key table is left alone
            // because the other thread will account for it.
            if (w->threadId != q->threadId) {
                q->input.pop_front();
                Push(QueueOf(w->threadId), e, false);
                continue;
            }
            // Alt without Ctrl, the Alt key itself, F10, and any key while no window has the focus
            // make system key messages. Ctrl with Alt stays an ordinary key, so such combinations
            // can still type characters.
            bool sys = (e.alt && !e.ctrl) || GenericKey(e.vk) == VK_MENU || e.vk == VK_F10 || noFocus;
            MSG m;
            m.hwnd = target;
            m.message = e.down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
            m.wParam = GenericKey(e.vk);
            // Packs the key data: repeat count 1 in the low word, scan code from bit 16, extended
            // in bit 24, Alt in bit 29, previously down in bit 30, release in bit 31. A fresh
            // press of A (scan 0x1E) gives 0x001E0001 and its release gives 0xC01E0001.
            DWORD lp = 1 | ((e.scan & 0xFF) << 16) | (e.extended ? 1u << 24 : 0) | (e.alt ? 1u << 29 : 0) |
                       (e.prevDown || !e.down ? 1u << 30 : 0) | (e.down ? 0 : 1u << 31);
            m.lParam = static_cast<LPARAM>(lp);
            m.time = e.time;
            m.pt = e.pt;
            // A front event that fails the filter stays in place and ends the search. Later events
            // are not offered ahead of it, which keeps input in order.
            if (!Matches(m, filter, mn, mx)) return false;
            if (remove) drop();
            *out = m;
            return true;
        }
        // A window with the capture gets the mouse wherever it is. Its events count as client-area
        // ones, and no hit test, activation or cursor message is sent.
        HWND target = In().capture;
        bool captured = target != nullptr;
        if (!target) {
            WindowRef at = WindowAt(e.pt);
            target = at ? at->handle : nullptr;
        }
        WindowRef w = FindWindowRef(target);
        if (!w) {
            drop();
            continue;
        }
        // The window at the point may now belong to another thread, so that thread gets the event
        // and does its own hit test.
        if (w->threadId != q->threadId) {
            q->input.pop_front();
            Push(QueueOf(w->threadId), e, false);
            continue;
        }
        UINT msg = MouseMessage(e);
        // The sends below run window procedures, which may do anything, including run a message
        // loop. The lock must not be held over them, and nothing read from the queue before this
        // point may be relied on afterwards.
        g.unlock();
        LRESULT hit = captured ? HTCLIENT
                               : SendTo(target, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(e.pt.x), static_cast<WORD>(e.pt.y)));
        bool eat = false;
        // Only a press on a window that is not active asks about activation. The answer decides
        // two things separately: whether to activate the window, and whether the click is eaten or
        // still delivered.
        if (!captured && e.kind == InputKind::MouseButton && e.down && ActiveWindow() != target) {
            LRESULT r = SendTo(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(target), MAKELPARAM(hit, msg));
            if (r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT) ActivateWindow(target, WA_CLICKACTIVE);
            eat = r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT;
        }
        if (!captured) SendTo(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(hit, msg));
        g.lock();
        // A window procedure may have run its own loop and taken this event already.
        if (q->input.empty()) return false;
        if (q->input.front().seq != e.seq) continue;  // changed meanwhile: look again
        if (eat) {
            drop();
            continue;
        }
        // Double clicks, for classes that ask for them.
        UINT cls;
        RECT client;
        {
            // The window is looked up again because the procedures called above may have destroyed
            // it.
            WindowRef again = FindWindowRef(target);
            if (!again) {
                drop();
                continue;
            }
            cls = again->cls ? again->cls->style : 0;
            client = again->client;
        }
        if (e.kind == InputKind::MouseButton && e.down) {
            // A double click needs the same button and window, at most 500 ms between presses, and
            // a distance within half the system's double-click size each way. For a class with
            // CS_DBLCLKS, presses in one place at 1000, 1300 and 1500 ms give down, double click,
            // down.
            bool dbl = (cls & CS_DBLCLKS) && q->lastClickButton == e.button && q->lastClickWnd == target &&
                       e.time - q->lastClickTime <= 500 && labs(e.pt.x - q->lastClickPt.x) <= Metric(SM_CXDOUBLECLK) / 2 &&
                       labs(e.pt.y - q->lastClickPt.y) <= Metric(SM_CYDOUBLECLK) / 2;
            // Only a removing call changes the click memory. Otherwise a peek followed by a take
            // of the same press would look like two clicks.
            if (remove) {
                if (dbl) {
                    // Forgets the first click, so a third quick press starts a new pair instead of
                    // making another double click.
                    q->lastClickButton = -1;
                } else {
                    q->lastClickButton = e.button;
                    q->lastClickTime = e.time;
                    q->lastClickPt = e.pt;
                    q->lastClickWnd = target;
                }
            }
            if (dbl) msg += 2;  // WM_xBUTTONDBLCLK follows WM_xBUTTONUP
        }
        MSG m;
        m.hwnd = target;
        m.time = e.time;
        m.pt = e.pt;
        // Client messages carry the MK_ flags and a point relative to the client area: a click at
        // screen x 130 in a client area starting at 100 reports 30.
        if (hit == HTCLIENT) {
            m.message = msg;
            m.wParam = e.mk;
            m.lParam = MAKELPARAM(static_cast<WORD>(e.pt.x - client.left), static_cast<WORD>(e.pt.y - client.top));
        } else {
            // The non-client messages have the same order as the client ones, so shifting the base
            // is enough: WM_LBUTTONDOWN 0x201 - 0x200 + 0xA0 gives 0xA1, WM_NCLBUTTONDOWN. These
            // keep screen coordinates and carry the hit code in wParam.
            m.message = msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
            m.wParam = static_cast<WPARAM>(hit);
            m.lParam = MAKELPARAM(static_cast<WORD>(e.pt.x), static_cast<WORD>(e.pt.y));
        }
        if (!Matches(m, filter, mn, mx)) return false;
        if (remove) drop();
        *out = m;
        return true;
    }
    return false;
}

// One look at the queue in Windows' order; *generation is the queue's as it was looked at.
bool TakeMessage(ThreadQueue* q, MSG* out, HWND filter, UINT mn, UINT mx, bool remove, uint64_t* generation) {
    // The order is sent messages, posted ones, input, quit, and paint last. Sent messages are run
    // here and not handed out, so a thread answers its senders even when this finds nothing to
    // return.
    Hold g(WinLock());
    RunSent(g, q);
    // Read after RunSent, which may release the lock, and before the search. Anything that arrives
    // later changes the number, so GetMessageA looks again instead of going to sleep.
    if (generation) *generation = q->generation;
    for (auto it = q->posted.begin(); it != q->posted.end(); ++it) {
        if (!Matches(*it, filter, mn, mx)) continue;
        *out = *it;
        if (remove) q->posted.erase(it);
        return true;
    }
    if (TakeInput(g, q, out, filter, mn, mx, remove)) return true;
    // TakeInput may have released the lock, so other threads may have sent something since the
    // first call.
    RunSent(g, q);
    // Quit waits until no posted message or input event that passes the filter is left, and is
    // then reported whatever the filter says. A peek without removal leaves the flag set.
    if (q->quit) {
        out->hwnd = nullptr;
        out->message = WM_QUIT;
        out->wParam = static_cast<WPARAM>(q->quitCode);
        out->lParam = 0;
        out->time = GetTickCount();
        out->pt = In().cursor;
        if (remove) q->quit = false;
        return true;
    }
    HWND paint;
    // A filter of -1 asks for messages without a window, and a paint message always has one, so it
    // is not looked for then.
    if (filter != reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)) && TakePaintWindow(q->threadId, filter, &paint)) {
        MSG m{paint, WM_PAINT, 0, 0, GetTickCount(), In().cursor};
        if (Matches(m, filter, mn, mx)) {
            *out = m;
            return true;
        }
    }
    return false;
}

// Does nothing except on the presenting thread, so the message functions can call it from any
// thread.
void PumpPresenter() {
    if (PresenterThread()) PresenterPump();
}

// The move and size loop of SC_MOVE and SC_SIZE: the window follows the mouse until the
// button is released (Esc puts it back).
void TrackMoveSize(HWND h, WPARAM cmd, LPARAM where) {
    // The low four bits of the command hold extra data and are masked off to compare it: SC_MOVE |
    // HTCAPTION is 0xF012 and still matches 0xF010. For SC_SIZE they name the edge, so 0xF008
    // means the bottom right corner.
    bool move = (cmd & 0xFFF0) == SC_MOVE;
    int edge = static_cast<int>(cmd & 0x0F);
    if (!move && (edge < WMSZ_LEFT || edge > WMSZ_BOTTOMRIGHT)) return;
    RECT start;
    {
        WindowRef w = FindWindowRef(h);
        if (!w || w->minimized || w->maximized) return;
        // Each step is computed from this rectangle and the total mouse distance, not from the
        // last position. Changes made by a WM_MOVING or WM_SIZING handler therefore do not add up,
        // and Esc can restore it exactly.
        start = w->rect;
    }
    if (!(GetKeyState(VK_LBUTTON) & 0x8000)) return;  // keyboard moving is not offered
    // The drag starts where the button went down (the command's point), else at the cursor.
    POINT p0 = where ? POINT{static_cast<SHORT>(LOWORD(where)), static_cast<SHORT>(HIWORD(where))} : CursorPos();
    // With the capture, moves outside the window still come here, and as WM_MOUSEMOVE and
    // WM_LBUTTONUP, the client forms that the loop tests for.
    SetCapture(h);
    SendTo(h, WM_ENTERSIZEMOVE, 0, 0);
    for (;;) {
        MSG m;
        BOOL r = GetMessageA(&m, nullptr, 0, 0);
        // The quit message was taken by this inner loop, so it is posted again for the caller's
        // own loop to end as well.
        if (r == 0) {
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (r < 0) break;
        if (m.message == WM_MOUSEMOVE) {
            // The message's screen point is used, since client coordinates would shift with the
            // moving window. A drag begun at x 150 and now at 170 puts a window that started at
            // left 100 at 120.
            int dx = m.pt.x - p0.x, dy = m.pt.y - p0.y;
            RECT nr = start;
            if (move) {
                OffsetRect(&nr, dx, dy);
                // The handler gets a pointer to the rectangle and may change it, for example to
                // snap to a grid. What it leaves there is what SetWindowPos applies.
                SendTo(h, WM_MOVING, 0, reinterpret_cast<LPARAM>(&nr));
            } else {
                bool left = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
                bool right = edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT;
                bool top = edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
                bool bottom = edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT;
                if (left) nr.left += dx;
                if (right) nr.right += dx;
                if (top) nr.top += dy;
                if (bottom) nr.bottom += dy;
                SendTo(h, WM_SIZING, static_cast<WPARAM>(edge), reinterpret_cast<LPARAM>(&nr));
            }
            SetWindowPos(h, nullptr, nr.left, nr.top, nr.right - nr.left, nr.bottom - nr.top,
                         SWP_NOZORDER | SWP_NOACTIVATE | (move ? SWP_NOSIZE : 0));
        } else if (m.message == WM_LBUTTONUP) {
            break;
        } else if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
            SetWindowPos(h, nullptr, start.left, start.top, start.right - start.left, start.bottom - start.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        } else if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) {
            // other keys are swallowed by the loop
        } else {
            // Other messages still reach their windows, so painting and the rest of the thread's
            // work go on during the drag. Any of them may destroy the window, hence the test after
            // it.
            DispatchMessageA(&m);
        }
        if (!IsWindow(h)) break;
    }
    // The capture is released only if this window still has it; another window may have taken it
    // during the loop.
    if (GetCapture() == h) ReleaseCapture();
    if (IsWindow(h)) SendTo(h, WM_EXITSIZEMOVE, 0, 0);
}

// Gives the character a key types on a US layout with the given key table, or 0 for none. The code
// must be the folded one that key messages carry, not a left or right variant.
char CharOfKey(const BYTE* keys, UINT vk) {
    bool shift = (keys[VK_SHIFT] & 0x80) != 0;
    bool caps = (keys[VK_CAPITAL] & 1) != 0;
    bool ctrl = (keys[VK_CONTROL] & 0x80) != 0;
    bool alt = (keys[VK_MENU] & 0x80) != 0;
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl with a letter gives its control code, so Ctrl+C is 3. With Alt held too the key is
        // treated as if neither were down.
        if (ctrl && !alt) return static_cast<char>(vk - 'A' + 1);
        // Shift and Caps Lock cancel each other out, for letters only. Lower case is 32 above
        // upper case: 'A' is 65 and 'a' is 97.
        bool upper = shift != caps;
        return static_cast<char>(upper ? vk : vk + 32);
    }
    if (ctrl && !alt) {
        if (vk == VK_RETURN) return '\n';
        if (vk == VK_BACK) return 0x7F;
        if (vk == VK_OEM_4) return 0x1B;
        if (vk == VK_OEM_6) return 0x1D;
        if (vk == VK_OEM_5) return 0x1C;
        return 0;
    }
    if (vk >= '0' && vk <= '9') {
        // The string is indexed by the digit, so it starts with the character above 0: Shift+2
        // picks index 2, '@'.
        static const char shifted[] = ")!@#$%^&*(";
        return shift ? shifted[vk - '0'] : static_cast<char>(vk);
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<char>('0' + vk - VK_NUMPAD0);
    switch (vk) {
        case VK_SPACE: return ' ';
        case VK_RETURN: return '\r';
        case VK_BACK: return 8;
        case VK_TAB: return 9;
        case VK_ESCAPE: return 27;
        case VK_MULTIPLY: return '*';
        case VK_ADD: return '+';
        case VK_SUBTRACT: return '-';
        case VK_DECIMAL: return '.';
        case VK_DIVIDE: return '/';
        case VK_OEM_1: return shift ? ':' : ';';
        case VK_OEM_PLUS: return shift ? '+' : '=';
        case VK_OEM_COMMA: return shift ? '<' : ',';
        case VK_OEM_MINUS: return shift ? '_' : '-';
        case VK_OEM_PERIOD: return shift ? '>' : '.';
        case VK_OEM_2: return shift ? '?' : '/';
        case VK_OEM_3: return shift ? '~' : '`';
        case VK_OEM_4: return shift ? '{' : '[';
        case VK_OEM_5: return shift ? '|' : '\\';
        case VK_OEM_6: return shift ? '}' : ']';
        case VK_OEM_7: return shift ? '"' : '\'';
        default: return 0;
    }
}

// Scan codes of the PC keyboard (set 1) for the keys that have one here.
UINT ScanOf(UINT vk, bool* extended) {
    *extended = false;
    static const struct {
        UINT vk, scan;
        bool ext;
    } table[] = {
        {VK_ESCAPE, 0x01, false}, {VK_BACK, 0x0E, false},  {VK_TAB, 0x0F, false},    {VK_RETURN, 0x1C, false},
        {VK_CONTROL, 0x1D, false}, {VK_LCONTROL, 0x1D, false}, {VK_RCONTROL, 0x1D, true}, {VK_SHIFT, 0x2A, false},
        {VK_LSHIFT, 0x2A, false}, {VK_RSHIFT, 0x36, false}, {VK_MENU, 0x38, false},   {VK_LMENU, 0x38, false},
        {VK_RMENU, 0x38, true},    {VK_SPACE, 0x39, false},  {VK_CAPITAL, 0x3A, false}, {VK_F1, 0x3B, false},
        {VK_F2, 0x3C, false},      {VK_F3, 0x3D, false},     {VK_F4, 0x3E, false},     {VK_F5, 0x3F, false},
        {VK_F6, 0x40, false},      {VK_F7, 0x41, false},     {VK_F8, 0x42, false},     {VK_F9, 0x43, false},
        {VK_F10, 0x44, false},     {VK_F11, 0x57, false},    {VK_F12, 0x58, false},    {VK_NUMLOCK, 0x45, false},
        {VK_SCROLL, 0x46, false},  {VK_HOME, 0x47, true},    {VK_UP, 0x48, true},      {VK_PRIOR, 0x49, true},
        {VK_LEFT, 0x4B, true},     {VK_RIGHT, 0x4D, true},   {VK_END, 0x4F, true},     {VK_DOWN, 0x50, true},
        {VK_NEXT, 0x51, true},     {VK_INSERT, 0x52, true},  {VK_DELETE, 0x53, true},  {VK_SNAPSHOT, 0x37, true},
        {VK_OEM_1, 0x27, false},   {VK_OEM_PLUS, 0x0D, false}, {VK_OEM_COMMA, 0x33, false}, {VK_OEM_MINUS, 0x0C, false},
        {VK_OEM_PERIOD, 0x34, false}, {VK_OEM_2, 0x35, false}, {VK_OEM_3, 0x29, false}, {VK_OEM_4, 0x1A, false},
        {VK_OEM_5, 0x2B, false},   {VK_OEM_6, 0x1B, false},  {VK_OEM_7, 0x28, false},
    };
    for (const auto& t : table)
        if (t.vk == vk) {
            *extended = t.ext;
            return t.scan;
        }
    // Scan codes run on along each letter row, so the position in the row is added to the row's
    // first code: W is 0x10 + 1 = 0x11 and S is 0x1E + 1 = 0x1F.
    static const char row1[] = "QWERTYUIOP", row2[] = "ASDFGHJKL", row3[] = "ZXCVBNM";
    if (vk >= 'A' && vk <= 'Z') {
        for (int i = 0; row1[i]; ++i)
            if (row1[i] == static_cast<char>(vk)) return 0x10 + i;
        for (int i = 0; row2[i]; ++i)
            if (row2[i] == static_cast<char>(vk)) return 0x1E + i;
        for (int i = 0; row3[i]; ++i)
            if (row3[i] == static_cast<char>(vk)) return 0x2C + i;
    }
    // The digit row starts with 1 at 0x02 and ends with 0 at 0x0B, so 0 needs a case of its own.
    // Keys without an entry, such as the numeric pad's digits, get 0.
    if (vk >= '1' && vk <= '9') return 0x02 + (vk - '1');
    if (vk == '0') return 0x0B;
    return 0;
}

}  // namespace

// Creates the thread's queue on first use and enters it in the map under the lock. Until then
// QueueOf finds nothing for the thread and posts to it fail, which is why several functions call
// this only for its effect.
ThreadQueue* CurrentQueue() {
    if (t_queue.q) return t_queue.q;
    auto* q = new ThreadQueue;
    q->threadId = GetCurrentThreadId();
    Hold g(WinLock());
    Queues()[q->threadId] = q;
    t_queue.q = q;
    return q;
}

// Answers null for a thread without a queue. EndQueue deletes the queue under the lock, so a
// caller must hold the lock itself for as long as it uses another thread's pointer.
ThreadQueue* QueueOf(DWORD threadId) {
    Hold g(WinLock());
    auto it = Queues().find(threadId);
    return it == Queues().end() || !it->second->alive ? nullptr : it->second;
}

// Call it with the lock held, after the change to the queue. The raised generation catches a
// change made between GetMessageA's search and its wait, when a bare notification would be lost.
void WakeQueue(ThreadQueue* q) {
    if (!q) return;
    ++q->generation;
    q->wake.notify_all();
}

LRESULT SendTo(HWND hwnd, UINT msg, WPARAM w, LPARAM l) { return SendMessageA(hwnd, msg, w, l); }

// On the window's own thread the procedure runs before this returns; on another thread the message
// is only queued and no answer is awaited. Pointers in w or l would therefore have to stay valid
// after the call.
void NotifyTo(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    WindowRef win = FindWindowRef(hwnd);
    if (!win || hwnd == DesktopHandle()) return;
    if (win->threadId == GetCurrentThreadId()) {
        CallProc(win->proc, hwnd, msg, w, l);
        return;
    }
    Hold g(WinLock());
    ThreadQueue* q = QueueOf(win->threadId);
    if (!q) return;
    auto s = std::make_shared<SentMessage>();
    s->hwnd = hwnd;
    s->msg = msg;
    s->wParam = w;
    s->lParam = l;
    s->notify = true;
    q->sent.push_back(s);
    WakeQueue(q);
}

// Runs the function on the window's thread and returns after it is answered, so it may refer to
// the caller's local variables. False means the window or its thread's queue does not exist and
// nothing was run.
bool RunOnOwner(HWND hwnd, const std::function<void()>& fn) {
    WindowRef win = FindWindowRef(hwnd);
    if (!win) return false;
    if (win->threadId == GetCurrentThreadId()) {
        fn();
        return true;
    }
    auto s = std::make_shared<SentMessage>();
    s->hwnd = hwnd;
    s->task = fn;
    {
        // The lock is limited to this block because WaitAnswer takes it itself, and its wait must
        // release it fully for the other thread to answer.
        Hold g(WinLock());
        ThreadQueue* q = QueueOf(win->threadId);
        if (!q) return false;
        q->sent.push_back(s);
        WakeQueue(q);
    }
    WaitAnswer(s);
    return true;
}

POINT CursorPos() {
    Hold g(WinLock());
    return In().cursor;
}

// The cursor is stored after clipping and before the event is queued, so messages posted from now
// on carry the same point.
void InjectMouseMove(POINT pt, bool coalesce) {
    Hold g(WinLock());
    pt = ClipCursorPoint(pt);
    In().cursor = pt;
    InputEvent e;
    e.kind = InputKind::MouseMove;
    e.pt = pt;
    e.time = GetTickCount();
    e.mk = MkFlags();
    Push(MouseQueue(pt), e, coalesce);
}

// Without makeMove the cursor changes silently: no window gets a move message for it.
void SetCursorPosition(POINT pt, bool makeMove) {
    if (makeMove) {
        InjectMouseMove(pt, true);
    } else {
        Hold g(WinLock());
        In().cursor = ClipCursorPoint(pt);
    }
}

void InjectMouseButton(int button, bool down) {
    if (button < 0 || button > 2) return;
    Hold g(WinLock());
    static const UINT vks[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    // The table changes before MkFlags reads it, so a press reports its own button as down and a
    // release does not.
    BYTE& a = In().async[vks[button]];
    a = down ? BYTE(a | 0x80) : BYTE(a & ~0x80);
    InputEvent e;
    e.kind = InputKind::MouseButton;
    e.pt = In().cursor;
    e.button = button;
    e.down = down;
    e.time = GetTickCount();
    e.mk = MkFlags();
    Push(MouseQueue(e.pt), e, false);
}

// Updates the key state, then offers a press to the hot keys, and queues an event only if none
// claims it. Codes 0 and above 0xFE are ignored.
void InjectKey(UINT vk, bool down, UINT scan, bool extended, bool repeat) {
    if (vk == 0 || vk > 0xFE) return;
    Hold g(WinLock());
    BYTE* a = In().async;
    UINT gen = GenericKey(vk);
    // Read before the table is changed, since it becomes the "previously down" bit of the key
    // message and decides whether the toggle flips.
    bool prev = (a[vk] & 0x80) != 0;
    BYTE v = down ? BYTE(a[vk] | 0x80) : BYTE(a[vk] & ~0x80);
    a[vk] = v;
    if (gen != vk) a[gen] = down ? BYTE(a[gen] | 0x80) : BYTE(a[gen] & ~0x80);
    // A caller without a scan code gets one from the table, and its extended flag is then replaced
    // too.
    if (!scan) scan = ScanOf(vk, &extended);
    if (down) {
        UINT mods = CurrentMods();
        for (const HotKey& hk : In().hotKeys) {
            if (hk.vk != gen && hk.vk != vk) continue;
            // The modifiers must match exactly: a hot key for Ctrl+F5 does not fire on
            // Ctrl+Shift+F5. MOD_NOREPEAT is masked out because it is not a key.
            if ((hk.mods & (MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN)) != mods) continue;
            // A held key gives no further WM_HOTKEY, but its repeats are still swallowed and do
            // not reach the focus window.
            if (repeat && (hk.mods & MOD_NOREPEAT)) return;
            // The press is the hot key's, not the focus window's.
            PostTo(QueueOf(hk.thread), hk.hwnd, WM_HOTKEY, static_cast<WPARAM>(hk.id),
                   MAKELPARAM(mods, hk.vk));
            return;
        }
    }
    InputEvent e;
    e.kind = InputKind::Key;
    e.vk = vk;
    e.down = down;
    e.scan = scan;
    e.extended = extended;
    e.repeat = repeat;
    e.prevDown = prev;
    e.time = GetTickCount();
    e.pt = In().cursor;
    // Taken after the table update, so pressing Alt has this set and releasing it does not.
    // TakeInput tests for the Alt key itself so that the release is still a system key.
    e.alt = (a[VK_MENU] & 0x80) != 0;
    e.ctrl = (a[VK_CONTROL] & 0x80) != 0;
    e.mk = MkFlags();
    Push(KeyQueue(), e, false);
}

// Takes no lock, so the caller must hold it. It removes posted messages only: RunSent checks the
// window of a sent one itself, and TakeInput finds the target of input anew. Thread messages have
// a null window and stay.
void DropWindowMessages(HWND h) {
    for (auto& kv : Queues()) {
        auto& p = kv.second->posted;
        p.erase(std::remove_if(p.begin(), p.end(), [h](const MSG& m) { return m.hwnd == h; }), p.end());
    }
}

// Needs the lock held by the caller. Hot keys registered without a window are not touched.
void DropHotKeysOf(HWND h) {
    auto& v = In().hotKeys;
    v.erase(std::remove_if(v.begin(), v.end(), [h](const HotKey& k) { return k.hwnd == h; }), v.end());
}

// Clears the capture without sending WM_CAPTURECHANGED. The caller holds the lock.
void DropCaptureOf(HWND h) {
    if (In().capture == h) In().capture = nullptr;
}

BYTE AsyncKeyState(int vk) {
    Hold g(WinLock());
    return In().async[vk & 0xFF];
}

}  // namespace win
}  // namespace plat

using namespace plat;
using namespace plat::win;

extern "C" {

// Does not wait for a message, though sent messages are run on the way. When nothing is found the
// caller's structure is left as it was.
BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    if (!lpMsg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ThreadQueue* q = CurrentQueue();
    PumpPresenter();
    MSG m;
    if (!TakeMessage(q, &m, hWnd, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0, nullptr)) return FALSE;
    *lpMsg = m;
    // GetMessageTime reports the last message taken, so a mere look does not change it.
    if (wRemoveMsg & PM_REMOVE) q->lastTime = static_cast<LONG>(m.time);
    return TRUE;
}

// Answers 0 for WM_QUIT and -1 for a bad argument, so a loop that tests only for non-zero keeps
// running on an error.
BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    if (!lpMsg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (hWnd && hWnd != reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)) && !FindWindowRef(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    ThreadQueue* q = CurrentQueue();
    for (;;) {
        PumpPresenter();
        MSG m;
        uint64_t seen = 0;
        if (TakeMessage(q, &m, hWnd, wMsgFilterMin, wMsgFilterMax, true, &seen)) {
            *lpMsg = m;
            q->lastTime = static_cast<LONG>(m.time);
            return m.message == WM_QUIT ? FALSE : TRUE;
        }
        Hold g(WinLock());
        // The lock was free between the search and this point. If the queue changed or a sent
        // message arrived, searching again replaces the wait, as its notification has already gone
        // by.
        if (q->generation != seen || !q->sent.empty()) continue;
        // The presenting thread comes back to look at the display's events.
        if (PresenterThread())
            q->wake.wait_for(g, std::chrono::milliseconds(5));
        else
            q->wake.wait_for(g, std::chrono::milliseconds(200));
    }
}

// TRUE means the message was a key message, even if no character came of it.
BOOL WINAPI TranslateMessage(const MSG* lpMsg) {
    if (!lpMsg) return FALSE;
    UINT m = lpMsg->message;
    if (m != WM_KEYDOWN && m != WM_KEYUP && m != WM_SYSKEYDOWN && m != WM_SYSKEYUP) return FALSE;
    if (m == WM_KEYUP || m == WM_SYSKEYUP) return TRUE;
    ThreadQueue* q = CurrentQueue();
    Hold g(WinLock());
    // The key table was updated when this key message was removed from the queue, so Shift counts
    // as it was at that key, even if it has been released since.
    char c = CharOfKey(q->keys, static_cast<UINT>(lpMsg->wParam));
    if (!c) return TRUE;
    // Posted messages are handed out before input, so the character arrives ahead of the next key
    // even when that key is already queued.
    PostTo(q, lpMsg->hwnd, m == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, static_cast<WPARAM>(static_cast<BYTE>(c)),
           lpMsg->lParam);
    return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* lpMsg) {
    if (!lpMsg || !lpMsg->hwnd) return 0;
    WindowRef w = FindWindowRef(lpMsg->hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // A window procedure runs only on the thread that owns the window; another thread has to send
    // or post instead.
    if (w->threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_MESSAGE_SYNC_ONLY);
        return 0;
    }
    CurrentQueue()->lastTime = static_cast<LONG>(lpMsg->time);
    return CallProc(w->proc, lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    // Without a window this becomes a message to the calling thread, which a filter of -1 can pick
    // out.
    if (!hWnd) return PostThreadMessageA(GetCurrentThreadId(), Msg, wParam, lParam);
    Hold g(WinLock());
    if (hWnd == HWND_BROADCAST) {
        // The broadcast answers TRUE even if some queue was full or missing; such windows simply
        // do not get the message.
        for (const WindowRef& w : ZOrder()) PostTo(QueueOf(w->threadId), w->handle, Msg, wParam, lParam);
        return TRUE;
    }
    WindowRef w = FindWindowRef(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (hWnd == DesktopHandle()) return TRUE;
    ThreadQueue* q = QueueOf(w->threadId);
    if (!q) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return PostTo(q, hWnd, Msg, wParam, lParam) ? TRUE : FALSE;
}

BOOL WINAPI PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
    // Lets a thread post to itself before it has used any message function. Another thread without
    // a queue gives ERROR_INVALID_THREAD_ID.
    if (idThread == GetCurrentThreadId()) CurrentQueue();
    Hold g(WinLock());
    return PostTo(QueueOf(idThread), nullptr, Msg, wParam, lParam) ? TRUE : FALSE;
}

// On the window's own thread the procedure is called directly, ahead of everything queued.
// Otherwise the message joins the owner's sent list and this waits for the answer, during which
// the calling thread may run messages sent to it.
LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (hWnd == HWND_BROADCAST) {
        // A broadcast does not wait for windows of other threads, so one that hangs cannot block
        // the sender.
        for (const WindowRef& w : ZOrder()) NotifyTo(w->handle, Msg, wParam, lParam);
        return 1;
    }
    WindowRef w = FindWindowRef(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (hWnd == DesktopHandle()) return DefWindowProcA(hWnd, Msg, wParam, lParam);
    if (w->threadId == GetCurrentThreadId()) return CallProc(w->proc, hWnd, Msg, wParam, lParam);
    auto s = std::make_shared<SentMessage>();
    s->hwnd = hWnd;
    s->msg = Msg;
    s->wParam = wParam;
    s->lParam = lParam;
    {
        Hold g(WinLock());
        ThreadQueue* q = QueueOf(w->threadId);
        if (!q) return 0;
        q->sent.push_back(s);
        WakeQueue(q);
    }
    return WaitAnswer(s);
}

// Sets a flag instead of posting, which lets TakeMessage hold WM_QUIT back until the messages
// before it are gone. A second call before that replaces the exit code.
void WINAPI PostQuitMessage(int nExitCode) {
    ThreadQueue* q = CurrentQueue();
    Hold g(WinLock());
    q->quit = true;
    q->quitCode = nExitCode;
    WakeQueue(q);
}

LRESULT WINAPI CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (!lpPrevWndFunc) return 0;
    return lpPrevWndFunc(hWnd, Msg, wParam, lParam);
}

LONG WINAPI GetMessageTime(void) { return CurrentQueue()->lastTime; }

BOOL WINAPI RegisterHotKey(HWND hWnd, int id, UINT fsModifiers, UINT vk) {
    if (hWnd) {
        WindowRef w = FindWindowRef(hWnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (w->threadId != GetCurrentThreadId()) {
            SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
            return FALSE;
        }
    }
    // WM_HOTKEY is posted to this thread's queue, so the queue must exist before the key is
    // pressed.
    CurrentQueue();
    Hold g(WinLock());
    UINT mods = fsModifiers & (MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN);
    // One combination can have one owner in the whole process, whatever its window or id.
    // MOD_NOREPEAT does not make it a different one.
    for (const HotKey& k : In().hotKeys)
        if (k.vk == vk && (k.mods & (MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN)) == mods) {
            SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
            return FALSE;
        }
    In().hotKeys.push_back(HotKey{hWnd, GetCurrentThreadId(), id, fsModifiers, vk});
    return TRUE;
}

BOOL WINAPI UnregisterHotKey(HWND hWnd, int id) {
    if (hWnd && !FindWindowRef(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    Hold g(WinLock());
    auto& v = In().hotKeys;
    DWORD me = GetCurrentThreadId();
    size_t before = v.size();
    // Ids registered without a window belong to their thread, so a null hWnd removes only the
    // caller's own. An unchanged size afterwards means nothing matched.
    v.erase(std::remove_if(v.begin(), v.end(),
                           [&](const HotKey& k) { return k.hwnd == hWnd && k.id == id && (hWnd || k.thread == me); }),
            v.end());
    if (v.size() == before) {
        SetLastError(ERROR_HOTKEY_NOT_REGISTERED);
        return FALSE;
    }
    return TRUE;
}

SHORT WINAPI GetKeyState(int nVirtKey) {
    ThreadQueue* q = CurrentQueue();
    Hold g(WinLock());
    BYTE k = q->keys[nVirtKey & 0xFF];
    // The down bit is widened to 0xFF80, so the result is negative while the key is down, and bit
    // 0 is the toggle: a table value of 0x81 gives 0xFF81.
    return static_cast<SHORT>(((k & 0x80) ? 0xFF80 : 0) | (k & 1));
}

// Reports the key as it is now, even if this thread has not taken the event yet. Only the down bit
// is given, without a toggle.
SHORT WINAPI GetAsyncKeyState(int vKey) {
    return static_cast<SHORT>((AsyncKeyState(vKey) & 0x80) ? 0x8000 : 0);
}

HWND WINAPI GetCapture(void) {
    Hold g(WinLock());
    HWND c = In().capture;
    WindowRef w = FindWindowRef(c);
    // A capture held by another thread's window is reported as none.
    return w && w->threadId == GetCurrentThreadId() ? c : nullptr;
}

HWND WINAPI SetCapture(HWND hWnd) {
    WindowRef w = FindWindowRef(hWnd);
    if (!w || w->threadId != GetCurrentThreadId()) {
        SetLastError(w ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    HWND old;
    {
        Hold g(WinLock());
        old = In().capture;
        In().capture = hWnd;
    }
    // Sent after the lock is released, because NotifyTo may call the old window's procedure
    // directly. Setting the same window again sends nothing.
    if (old && old != hWnd) NotifyTo(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    WindowRef ow = FindWindowRef(old);
    return ow && ow->threadId == GetCurrentThreadId() ? old : nullptr;
}

BOOL WINAPI ReleaseCapture(void) {
    HWND old;
    {
        Hold g(WinLock());
        old = In().capture;
        WindowRef w = FindWindowRef(old);
        // Having nothing to release counts as success, and another thread's capture is left alone.
        if (!w || w->threadId != GetCurrentThreadId()) return TRUE;
        In().capture = nullptr;
    }
    NotifyTo(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

// Geometry messages are answered first by DefWindowGeometry. Much of the rest works by sending a
// further message, such as WM_SYSCOMMAND and then WM_CLOSE, so a window procedure can step in at
// each stage.
LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (DefWindowGeometry(hWnd, Msg, wParam, lParam, &result)) return result;
    switch (Msg) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            // The name may be a resource number in place of a pointer, which must not be read as
            // text.
            if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) SetWindowTextInternal(hWnd, cs->lpszName);
            return TRUE;
        }
        case WM_NCHITTEST:
            return DefHitTest(hWnd, POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
        case WM_NCLBUTTONDOWN: {
            LRESULT hit = static_cast<LRESULT>(wParam);
            if (hit == HTCAPTION) {
                SendMessageA(hWnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
            } else if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT) {
                // The hit codes and the edge numbers have the same order, so an offset converts
                // them: HTBOTTOMRIGHT is 17 - 10 + 1 = 8, WMSZ_BOTTOMRIGHT. Without a sizing frame
                // the press does nothing.
                if (GetWindowLongA(hWnd, GWL_STYLE) & WS_THICKFRAME)
                    SendMessageA(hWnd, WM_SYSCOMMAND, SC_SIZE + static_cast<WPARAM>(hit - HTLEFT + WMSZ_LEFT), lParam);
            } else if (hit == HTCLOSE || hit == HTMINBUTTON || hit == HTMAXBUTTON) {
                // A press on a caption button is only remembered here; the command follows on
                // release.
                ThreadQueue* q = CurrentQueue();
                q->ncPressed = hWnd;
                q->ncPressedHit = static_cast<int>(hit);
            }
            return 0;
        }
        case WM_NCLBUTTONUP: {
            ThreadQueue* q = CurrentQueue();
            // The command is sent only if the release is on the same button of the same window, so
            // sliding off the button cancels it. The memory is cleared either way.
            int pressed = q->ncPressed == hWnd ? q->ncPressedHit : 0;
            q->ncPressed = nullptr;
            if (pressed && pressed == static_cast<int>(wParam)) {
                WPARAM cmd = pressed == HTCLOSE ? SC_CLOSE : pressed == HTMINBUTTON ? SC_MINIMIZE
                                                         : IsZoomed(hWnd) ? SC_RESTORE : SC_MAXIMIZE;
                SendMessageA(hWnd, WM_SYSCOMMAND, cmd, lParam);
            }
            return 0;
        }
        case WM_NCLBUTTONDBLCLK:
            if (wParam == HTCAPTION && (GetWindowLongA(hWnd, GWL_STYLE) & WS_MAXIMIZEBOX))
                SendMessageA(hWnd, WM_SYSCOMMAND, IsZoomed(hWnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
            return 0;
        case WM_SYSCOMMAND:
            switch (wParam & 0xFFF0) {
                case SC_CLOSE: SendMessageA(hWnd, WM_CLOSE, 0, 0); break;
                case SC_MINIMIZE: ShowWindow(hWnd, SW_MINIMIZE); break;
                case SC_MAXIMIZE: ShowWindow(hWnd, SW_MAXIMIZE); break;
                case SC_RESTORE: ShowWindow(hWnd, SW_RESTORE); break;
                case SC_MOVE:
                case SC_SIZE: TrackMoveSize(hWnd, wParam, lParam); break;
                default: break;  // SC_KEYMENU and the rest: no menus here
            }
            return 0;
        case WM_CLOSE: DestroyWindow(hWnd); return 0;
        case WM_SETTEXT: SetWindowTextInternal(hWnd, reinterpret_cast<const char*>(lParam)); return TRUE;
        case WM_GETTEXT: return GetWindowTextInternal(hWnd, reinterpret_cast<char*>(lParam), static_cast<size_t>(wParam));
        case WM_GETTEXTLENGTH: return GetWindowTextLengthInternal(hWnd);
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // The empty pair marks the window as painted. Without it the window would stay invalid
            // and WM_PAINT would keep coming.
            BeginPaint(hWnd, &ps);
            EndPaint(hWnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND: {
            HBRUSH brush = ClassBackground(hWnd);
            // 0 tells the caller that the background was not erased; 1 below says it was.
            if (!brush) return 0;
            RECT c;
            GetClientRect(hWnd, &c);
            FillRect(reinterpret_cast<HDC>(wParam), &c, brush);
            return 1;
        }
        case WM_NCACTIVATE: return TRUE;
        case WM_MOUSEACTIVATE: return MA_ACTIVATE;
        case WM_SETCURSOR: {
            int hit = static_cast<SHORT>(LOWORD(lParam));
            LPCSTR shape = IDC_ARROW;
            switch (hit) {
                case HTCLIENT: {
                    HCURSOR c = ClassCursor(hWnd);
                    // A class without a cursor leaves the current shape alone, which lets the
                    // program set its own.
                    if (!c) return FALSE;
                    SetCursor(c);
                    return TRUE;
                }
                case HTERROR: return FALSE;
                case HTLEFT:
                case HTRIGHT: shape = IDC_SIZEWE; break;
                case HTTOP:
                case HTBOTTOM: shape = IDC_SIZENS; break;
                case HTTOPLEFT:
                case HTBOTTOMRIGHT: shape = IDC_SIZENWSE; break;
                case HTTOPRIGHT:
                case HTBOTTOMLEFT: shape = IDC_SIZENESW; break;
                default: break;
            }
            SetCursor(LoadCursorA(nullptr, shape));
            return TRUE;
        }
        case WM_SYSKEYDOWN:
            // Bit 29 is the Alt bit that TakeInput sets, so F4 that arrives as a system key only
            // for lack of a focus window does not close anything.
            if ((lParam & (1 << 29)) && wParam == VK_F4) SendMessageA(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        case WM_SYSKEYUP:
            if (wParam == VK_F10 || wParam == VK_MENU) SendMessageA(hWnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
            return 0;
        case WM_SYSCHAR:
            if (wParam == ' ') SendMessageA(hWnd, WM_SYSCOMMAND, SC_KEYMENU, ' ');
            return 0;
        case WM_QUERYOPEN:
        case WM_QUERYENDSESSION:
        case WM_POWERBROADCAST: return TRUE;
        case WM_CANCELMODE:
            if (GetCapture() == hWnd) ReleaseCapture();
            return 0;
        default: return 0;
    }
}

// ---- input controls ----------------------------------------------------------------------
PLAT_API int PlatInjectMouse(int screenX, int screenY, unsigned int buttonEvents) {
    // The move comes first so that the button events below happen at the new point.
    InjectMouseMove(POINT{screenX, screenY}, true);
    static const struct {
        unsigned flag;
        int button;
        bool down;
    } order[] = {{MOUSEEVENTF_LEFTDOWN, 0, true},  {MOUSEEVENTF_LEFTUP, 0, false},  {MOUSEEVENTF_RIGHTDOWN, 1, true},
                 {MOUSEEVENTF_RIGHTUP, 1, false},  {MOUSEEVENTF_MIDDLEDOWN, 2, true}, {MOUSEEVENTF_MIDDLEUP, 2, false}};
    // The table lists each press before its release, so both flags in one call make a full click.
    for (const auto& o : order)
        if (buttonEvents & o.flag) InjectMouseButton(o.button, o.down);
    return 1;
}

PLAT_API int PlatInjectKey(unsigned int virtualKey, int down) {
    if (virtualKey == 0 || virtualKey > 0xFE) return 0;
    // A second press without a release between them counts as auto-repeat, as it would from a held
    // key.
    bool repeat = down && (AsyncKeyState(static_cast<int>(virtualKey)) & 0x80);
    InjectKey(virtualKey, down != 0, 0, false, repeat);
    return 1;
}

PLAT_API int PlatInjectFocus(HWND window) {
    if (!window) {
        DeactivateApplication();
        return 1;
    }
    // Only a visible window can be activated this way; for others nothing changes and the answer
    // is 0.
    if (!IsWindowVisible(window)) return 0;
    ActivateWindow(window, WA_ACTIVE);
    return 1;
}

PLAT_API int PlatInjectClose(HWND window) {
    // Takes the same path as the caption's close button, so the program can still refuse. The
    // answer says only that the request was queued.
    return PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0) ? 1 : 0;
}

// ---- end requests ------------------------------------------------------------------------
// A signal handler may only write: the request reaches a thread of its own through a pipe,
// and that thread posts the messages.
namespace {
// The read end comes first, then the write end that the signal handler uses.
int g_endRequests[2] = {-1, -1};

void OnEndRequest(int) {
    // One request only: a second one ends the process at once.
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    // The handler can interrupt code that is about to read errno, and write may change it, so the
    // value is put back.
    const int saved = errno;
    const char byte = 1;
    ssize_t ignored = write(g_endRequests[1], &byte, 1);
    (void)ignored;
    errno = saved;
}

// Posts and does not send, so the request thread does not wait on any window and each one closes
// on its own thread.
void CloseTopLevelWindows() {
    for (const WindowRef& w : plat::win::ZOrder())
        PostMessageA(w->handle, WM_CLOSE, 0, 0);  // the list holds no window being destroyed
}
}  // namespace

PLAT_API int PlatCloseWindowsOnEndRequest(void) {
    static std::once_flag once;
    static int installed = 0;
    // The setup runs once, whichever thread calls first. If the pipe cannot be made, no handler is
    // installed and this and later calls answer 0.
    std::call_once(once, [] {
        if (pipe2(g_endRequests, O_CLOEXEC) != 0) return;
        // The reader starts before the handlers are installed. It blocks in read, retries when a
        // signal interrupts it, and ends if the pipe is closed or fails.
        std::thread([] {
            char byte;
            for (;;) {
                ssize_t n = read(g_endRequests[0], &byte, 1);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) return;
                CloseTopLevelWindows();
            }
        }).detach();
        struct sigaction action;
        memset(&action, 0, sizeof action);
        action.sa_handler = OnEndRequest;
        sigemptyset(&action.sa_mask);
        // Interrupted system calls that can be restarted go on after the handler, so the rest of
        // the program need not deal with EINTR from them.
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        // A Ctrl+C the starting shell chose to ignore (a program started in the background)
        // stays ignored.
        struct sigaction before;
        if (sigaction(SIGINT, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) sigaction(SIGINT, &action, nullptr);
        installed = 1;
    });
    return installed;
}

}  // extern "C"
