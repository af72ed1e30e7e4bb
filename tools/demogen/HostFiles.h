// The files of the demo client's own folder that are not game tables: the settings file
// (config.ini) and the host's pictures (the map flags bitmap, the chat window's background,
// the hand cursor).
#ifndef TOOLS_DEMOGEN_HOSTFILES_H
#define TOOLS_DEMOGEN_HOSTFILES_H

#include <stdint.h>

#include <string>
#include <vector>

namespace demogen {

extern const char* const kFlagsBitmapPath;  // Data\res\flags.bmp
extern const char* const kChatBackPath;     // Data\Pic\Chat\ChatBk.bmp
extern const char* const kHandCursorPath;   // Data\Pic\Cursor\Hand.tga
extern const char* const kScreenshotsFolder;  // Screenshots: where Print Screen writes

// A bottom-up 24-bit .bmp of width x height from top-down 0xRRGGBB pixels.
std::vector<uint8_t> Bmp24(int width, int height, const std::vector<uint32_t>& rgb);
// An uncompressed 32-bit top-down .tga from 0xAARRGGBB pixels.
std::vector<uint8_t> Tga32(int width, int height, const std::vector<uint32_t>& argb);

// The settings file of the demo client (GBK text).
std::string DemoConfigIni();

// Writes config.ini (only when there is none yet: a player's settings are kept) and the host's
// pictures under root, and lays out the (empty) Screenshots folder, as an installation does:
// the client writes its screenshots there but does not make it. False with *error set when a
// file or the folder cannot be made.
bool WriteHostFiles(const std::string& root, std::string* error);

}  // namespace demogen

#endif
