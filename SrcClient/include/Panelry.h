// The window library Panelry.dll, linked by Game and ViewCore: the desktop and its windows,
// cursors, fonts and pictures.
#ifndef CLIENT_INCLUDE_PANELRY_H
#define CLIENT_INCLUDE_PANELRY_H

#include "CImageLoader.h"
#include "ITTFont.h"
#include "XCursor.h"
#include "XDesktop.h"
#include "XFontCreate.h"
#include "XImage.h"
#include "XWindow.h"

#endif
