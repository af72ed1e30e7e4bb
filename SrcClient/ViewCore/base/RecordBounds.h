// Bounds of the values the data files hand the drawing code: anchors, bounds, offsets and
// heights of the record files (bmp.rcf, ani.rcf, creature data), of magic.res, particle.res
// and VehicleView.res, and the frame indices of loops. Each value is kept within its bound
// once, where it is read, so that every sum and product it enters while drawing or measuring
// fits an int and no drawing code needs a guard of its own; real data lies far inside.
#ifndef CLIENT_VIEWCORE_BASE_RECORDBOUNDS_H
#define CLIENT_VIEWCORE_BASE_RECORDBOUNDS_H

// Pixels: far beyond any picture or screen. A handful of such values, a screen point and a
// picture's size still add up well within an int.
#define RECORD_PIXEL_MAX 100000
// Frame indices (loop starts and ends, 1-based or not): beyond any animation's frame count.
#define RECORD_FRAME_INDEX_MAX 100000

// v kept within low .. high.
inline int BoundedValue(int v, int low, int high) { return v < low ? low : (v > high ? high : v); }

// A pixel value of a data file, kept within -RECORD_PIXEL_MAX .. RECORD_PIXEL_MAX.
inline int RecordPixel(int v) { return BoundedValue(v, -RECORD_PIXEL_MAX, RECORD_PIXEL_MAX); }

// A frame index of a data file, kept within -RECORD_FRAME_INDEX_MAX .. RECORD_FRAME_INDEX_MAX.
inline int RecordFrameIndex(int v) { return BoundedValue(v, -RECORD_FRAME_INDEX_MAX, RECORD_FRAME_INDEX_MAX); }

#endif
