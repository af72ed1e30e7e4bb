// The frame counter of the magic sprites and the animated objects: the frame interval, a
// second interval (the animated objects' pause time), the frame count of the animation and
// the current frame.
#ifndef CLIENT_VIEWCORE_BASE_FRAMECOUNTER_H
#define CLIENT_VIEWCORE_BASE_FRAMECOUNTER_H

struct FrameCounter {
    int interval;  // ms per frame; 0 or below: no frame timer
    int pause;     // ms (animated objects' pause between plays)
    int count;     // frames of the animation; 0 until the picture is fetched
    int frame;     // the current frame, 0..count-1 (0 without frames)

    void Clear() { interval = pause = count = frame = 0; }
    // The next frame, back to 0 at the count; true when it went back to 0 (an animation
    // without frames goes back at every step).
    bool Advance() {
        if (++frame >= count) {
            frame = 0;
            return true;
        }
        return false;
    }
    int GetFrame() const { return frame; }
    void SetFrame(int f) { frame = f; }
};

#endif
