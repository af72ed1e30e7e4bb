#include "ConfigText.h"

#include "TextCut.h"

#include <limits.h>
#include <string.h>

size_t CopyConfigText(char* field, size_t size, const char* text) {
    if (!field || size == 0) return 0;
    int cap = size > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(size);
    return static_cast<size_t>(CopyCut(field, cap, text));
}

void CutConfigTextAt(char* field, char c) {
    if (!field) return;
    char* p = strchr(field, c);
    if (p) *p = '\0';
}

int CompareConfigPath(const char* a, const char* b) {
    if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(*a);
        unsigned char cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}
