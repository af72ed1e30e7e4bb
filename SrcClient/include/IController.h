// The controller of Pilot.dll: input forwarding, host commands, server-message handler
// registration and the main loop's pass markers. The host calls it through the controller
// binder (its wrappers answer -1 while no controller is bound).
#ifndef CLIENT_INCLUDE_ICONTROLLER_H
#define CLIENT_INCLUDE_ICONTROLLER_H

#include "win32.h"

class CGlobal;
struct IMessageHandler;

struct IController {
    // slot 0
    virtual int Reserved0() = 0;
    // slots 1-7: window input; 0 when the controller consumed it
    virtual int OnLButtonUp(WPARAM wParam, LPARAM lParam) = 0;
    virtual int OnLButtonDown(WPARAM wParam, LPARAM lParam) = 0;
    virtual int OnRButtonDown(WPARAM wParam, LPARAM lParam) = 0;
    virtual int OnRButtonUp(WPARAM wParam, LPARAM lParam) = 0;
    virtual int OnMouseMove(WPARAM wParam, LPARAM lParam) = 0;
    virtual int OnKeyDown(WPARAM wParam, LPARAM lParam) = 0;
    virtual int OnKeyUp(WPARAM wParam, LPARAM lParam) = 0;
    // slot 8: a host command; 0 when the controller consumed it
    virtual int OnCommand(int commandId, INT_PTR data, INT_PTR out) = 0;
    // slot 9
    virtual int Reserved9() = 0;
    // slot 10
    virtual void Release() = 0;
    // slot 11: switches the player's input on or off
    virtual void EnableInput(int on) = 0;
    // slot 12: registers the handler of server messages (main type, sub type)
    virtual int RegisterHandler(IMessageHandler* handler, int mainType, int subType) = 0;
    // slots 13-17
    virtual int Reserved13() = 0;
    virtual int Reserved14() = 0;
    virtual int Reserved15() = 0;
    virtual int Reserved16() = 0;
    virtual int Reserved17() = 0;
    // slot 18: 1 when a main-loop pass begins, 0 when it ends
    virtual void SetPumpState(int state) = 0;
};

// Export of Pilot.dll: (global, out controller) -> nonzero on success.
typedef int (*PFN_dllCreateController)(CGlobal* global, IController** out);

#endif
