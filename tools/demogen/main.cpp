// demogen <root folder>: writes the demo world's game-data files under the folder.
#include "DemoGen.h"
#include "DemoMaps.h"
#include "DemoPictures.h"
#include "DemoSession.h"
#include "HostFiles.h"
#include "ViewData.h"

#include <stdio.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: demogen <root folder>\n");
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
