// Events of the event server (SignalBus.dll) and the sinks that receive them.
#ifndef CLIENT_INCLUDE_IEVENTSINK_H
#define CLIENT_INCLUDE_IEVENTSINK_H

struct IEvent {
    // slots 0-3
    virtual int Reserved0() = 0;
    virtual int Reserved1() = 0;
    virtual int Reserved2() = 0;
    virtual int Reserved3() = 0;
    // slot 4: the payload and its length (null when there is none)
    virtual const void* GetData(int* length) = 0;
};

struct IEventSink {
    // slot 0
    virtual void OnEvent(IEvent* event) = 0;
};

#endif
