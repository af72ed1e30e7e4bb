// The pictures and animations of the demo world, drawn by code: shapes and colours that follow
// their ids, written as the files the client reads (docs/picture-formats.md) into the six packs
// under Data\res.
//
//   bmp pack        <id>.sfp for each static object     a house or a tree on a shaded base; for
//                                                       the map objects (DemoObjects.h) rocks,
//                                                       trees and houses on their footprint
//   ani pack        <id>.mfp for each animated object   a lantern whose flame flickers; for the
//                                                       map objects a torch and a fountain
//   magic pack      <id>.mfp for each magic record      floating-text glyphs (digits, + and -,
//                                                       prefixes) and glowing rings for effects
//   BodyPart packs  <id>.msp for each body part         the demo bodies' modules (DemoBodies.h):
//                                                       every present action in 8 directions,
//                                                       packed by rank
//
// WriteViewData writes the six packs empty (the view data's tests need no pictures);
// WritePicturePacks writes them again with these files.
#ifndef TOOLS_DEMOGEN_DEMOPICTURES_H
#define TOOLS_DEMOGEN_DEMOPICTURES_H

#include "RleWriter.h"
#include "ViewData.h"

#include <stdint.h>

#include <string>
#include <vector>

namespace demogen {

// The file of one static picture, animation or body part.
std::vector<uint8_t> DemoStaticPicture(int id);
std::vector<uint8_t> DemoObjectAnimation(int id);
std::vector<uint8_t> DemoMagicAnimation(int id);
// The picture of a floating-text glyph (0-9 the digits, 10 plus, 11 minus; any other a minus)
// of a style (0..4) in a frame (0..2), 12 x 16 pixels, index 0 transparent: what the glyphs'
// animations (magic ids 10000-10131) show.
rlewriter::IndexedPicture DemoGlyphPicture(int glyph, int style, int frame);
// Sequences packed by rank: the actions whose presence byte is 1, in order, 8 directions each.
std::vector<uint8_t> DemoBodyPartAnimation(const BodyPartDef& part);

// The pack (0..5, in kViewPackPaths order) a body part's id belongs to.
int BodyPartPack(int id);

// Writes the six packs with a file for every static object, animated object, magic record and
// body part of data. False with *error set when a file cannot be built or written.
bool WritePicturePacks(const std::string& root, const ViewDataDef& data, std::string* error);
bool WritePicturePacks(const std::string& root, std::string* error);

}  // namespace demogen

#endif
