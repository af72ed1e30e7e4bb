// The sound system of SoundKit.dll, reached through IGlobal::GetSoundSystem (ViewCore plays
// positional sounds through it).
#ifndef CLIENT_INCLUDE_ISOUNDSYSTEM_H
#define CLIENT_INCLUDE_ISOUNDSYSTEM_H

class CGlobal;

struct ISoundSystem {
    // slot 0: plays sound id at (x, y) relative to the screen centre; answers the channel of a
    // looping sound (loop nonzero), else a value the caller does not keep.
    virtual int PlaySound(int soundId, int loop, int x, int y) = 0;
    // slot 1: stops the sound on a channel answered by PlaySound.
    virtual void StopSound(int channel) = 0;
    // slots 2-4
    virtual int Reserved2() = 0;
    virtual int Reserved3() = 0;
    virtual int Reserved4() = 0;
    // slot 5
    virtual void Release() = 0;
};

// Export of SoundKit.dll: (global, out sound system, channel count) -> true on success.
typedef bool (*PFN_CreateSound)(CGlobal* global, ISoundSystem** out, int channels);

#endif
