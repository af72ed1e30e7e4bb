// The game-size mode of the demo tree: the configuration tables written with thousands of rows,
// for measuring the loaders. The demo contents stay (so every lookup of the demo still answers);
// a growing table's data rows are repeated with its key column shifted per copy, so keys stay
// unique and the other columns (references to goods, levels, quadrants) stay valid. Tables
// whose keys are bounded or cross-checked (quadrants, level grids, 8-bit keys, repeated keys
// that fail the load) keep their demo size. The documents of records (maps, recipes, suits, pet
// skills, skill areas) grow the same way by their records' key.
#ifndef TOOLS_DEMOGEN_DEMOGAMESIZE_H
#define TOOLS_DEMOGEN_DEMOGAMESIZE_H

#include "ScriptWriter.h"

#include <string>

namespace demogen {

// Writes every configuration script under root as WriteConfigScripts does, each table with
// about rowsPerTable data rows (at least its demo rows). False with *error set on a failure.
bool WriteGameSizeConfigScripts(const std::string& root, int rowsPerTable, std::string* error);

// The table as the game-size mode writes it for the script at relative (used by SaveScript
// while the mode is on); the script itself when the table keeps its demo size.
scriptwriter::CseWriter GameSizeTable(const char* relative, const scriptwriter::CseWriter& script, int rowsPerTable);

// The document as the game-size mode writes it: the record nodes of a growing document repeated
// with their key shifted per copy; the document itself when it keeps its demo size.
scriptwriter::ResWriter GameSizeDocument(const char* relative, const scriptwriter::ResWriter& script, int records);

// The rows per table of the mode in progress, or 0 outside it.
int GameSizeRows();

}  // namespace demogen

#endif
