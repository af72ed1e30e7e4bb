// The sound system: plays nothing, answers a new channel for every looping sound.
#include "StandIn.h"

#include "ISoundSystem.h"

namespace {

class CSoundSystem : public ISoundSystem, public CStandInObject {
public:
    CSoundSystem() : CStandInObject("SoundKit") {}
    int PlaySound(int soundId, int loop, int x, int y) override {
        Note("PlaySound", "id=%d loop=%d x=%d y=%d", soundId, loop, x, y);
        // The first looping sound gets channel 1, the next 2. A sound without loop answers -1 and
        // uses up no number; StopSound gives none back.
        return loop ? ++m_nChannels : -1;
    }
    void StopSound(int channel) override { Note("StopSound", "channel=%d", channel); }
    STANDIN_R(2) STANDIN_R(3) STANDIN_R(4)
    void Release() override { Destroy(); }

private:
    int m_nChannels = 0;
};

}  // namespace

// The channels argument is only journaled and puts no limit on the numbers PlaySound hands out.
MODULE_EXPORT bool CreateSound(CGlobal* global, ISoundSystem** out, int channels) {
    int mode = StandInFactory("SoundKit", "CreateSound", "global=0x%llx channels=%d", StandInPtr(global), channels);
    return StandInHandOut(mode, out, [] { return new CSoundSystem(); }) != 0;
}
