// Frame canvases: a Raster.dll canvas over its own plain bitmap of a given size, as the game
// window and the independent chat window draw their frames into.
#ifndef CLIENT_GAME_SHELL_FRAMECANVAS_H
#define CLIENT_GAME_SHELL_FRAMECANVAS_H

struct ICanvas;
struct ITrace;

// The canvas with its surface bitmap attached, or null (nothing is left over) when the
// library, the canvas, the bitmap or its size fails.
ICanvas* CreateFrameCanvas(int width, int height, ITrace* trace);
// Releases the surface bitmap, then the canvas, and clears the pointer; null is fine.
void ReleaseFrameCanvas(ICanvas** canvas);

#endif
