// An outside drawer of creature names. A sibling module places one in a creature view's name
// plate slot (the address the view's command 14 hands out);
// while it is there, player and monster views let it draw the name in place of their own
// name line. The drawer is the module's: the views neither own nor release it.
#ifndef CLIENT_INCLUDE_INAMEPLATE_H
#define CLIENT_INCLUDE_INAMEPLATE_H

#include "win32.h"

struct ICanvas;
struct ITTFont;

class INamePlate {
public:
    // The drawer's first operation; the views do not call it.
    virtual void Reserved() = 0;
    // Draws the name at the point (the view's name anchor: centred on x, above y) in the
    // colour (RGB565) with the font. The name is the view's own text, valid for the call.
    virtual void Draw(ICanvas* canvas, const POINT* point, const char* name, WORD color, ITTFont* font) = 0;

protected:
    ~INamePlate() = default;
};

#endif
