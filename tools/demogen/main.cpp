// demogen <root folder>: writes the demo world's game-data files under the folder.
// demogen --game-size <root folder> [rows]: writes the configuration scripts alone, each table
// with about rows data rows (5000 unless given).
#include "DemoGameSize.h"
#include "DemoGen.h"
#include "DemoMaps.h"
#include "DemoPictures.h"
#include "DemoSession.h"
#include "HostFiles.h"
#include "ViewData.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
    if (argc >= 3 && argc <= 4 && strcmp(argv[1], "--game-size") == 0) {
        char* end = nullptr;
        long rows = argc == 4 ? strtol(argv[3], &end, 10) : 5000;
        if (argc == 4 && (end == argv[3] || *end || rows < 1 || rows > 1000000)) {
            fprintf(stderr, "demogen: rows must be a number from 1 to 1000000\n");
            return 2;
        }
        std::string error;
        if (!demogen::WriteGameSizeConfigScripts(argv[2], static_cast<int>(rows), &error)) {
            fprintf(stderr, "demogen: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (argc != 2) {
        fprintf(stderr, "usage: demogen <root folder> | demogen --game-size <root folder> [rows]\n");
        return 2;
    }
    std::string error;
    if (!demogen::WriteConfigScripts(argv[1], &error) || !demogen::WriteViewData(argv[1], &error) ||
        !demogen::WritePicturePacks(argv[1], &error) || !demogen::WriteHostFiles(argv[1], &error) ||
        !demogen::WriteDemoMaps(argv[1], &error) || !demogen::WriteDemoSession(argv[1], &error)) {
        fprintf(stderr, "demogen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
