/*
 * Pairs a canvas with a bitmap of its own and takes both down again; a failed step releases what
 * was already made, so the caller never holds half a pair.
 */
#include "FrameCanvas.h"

#include "CGlobal.h"
#include "GameObjects.h"
#include "ICanvas.h"

ICanvas* CreateFrameCanvas(int width, int height, ITrace* trace) {
    ICanvas* canvas = nullptr;
    if (!g_Global.m_CanvasHelper.CreateICanvas(&canvas, trace) || !canvas) return nullptr;
    IBitmap* bitmap = nullptr;
    if (!g_Global.m_CanvasHelper.CreateIBitmap(&bitmap, 0) || !bitmap) {
        canvas->Release();
        return nullptr;
    }
    if (!bitmap->SetSize(width, height)) {
        bitmap->Release();
        canvas->Release();
        return nullptr;
    }
    canvas->SetSurface(bitmap);
    return canvas;
}

void ReleaseFrameCanvas(ICanvas** canvas) {
    if (!canvas || !*canvas) return;
    ICanvas* c = *canvas;
    *canvas = nullptr;
    // Fetched before the canvas is detached from it, as the pointer is needed for the release.
    IBitmap* surface = c->GetSurface();
    c->SetSurface(nullptr);
    if (surface) surface->Release();
    c->Release();
}
