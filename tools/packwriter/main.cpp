// packwriter: builds a pack file from a folder, or lists and checks a pack.
//
//   packwriter <folder> <pack>   every file below the folder, named by its relative path
//   packwriter --list <pack>     the files of a pack: size, extra-data size, name
#include "PackWriter.h"

#include "win32.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

int Usage() {
    fprintf(stderr,
            "usage: packwriter <folder> <pack>    build a pack from every file below the folder\n"
            "       packwriter --list <pack>      list the files of a pack\n");
    return 2;
}

int List(const char* path) {
    FILE* f = PlatOpenFile(path, "rb");
    if (!f) {
        fprintf(stderr, "packwriter: can not open \"%s\"\n", path);
        return 1;
    }
    std::string bytes;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    fclose(f);
    std::vector<packwriter::PackFile> files;
    std::string error;
    if (!packwriter::ReadPack(bytes, &files, &error)) {
        fprintf(stderr, "packwriter: \"%s\" is refused: %s\n", path, error.c_str());
        return 1;
    }
    for (const auto& file : files)
        printf("%10llu %5llu  %s\n", static_cast<unsigned long long>(file.data.size()),
               static_cast<unsigned long long>(file.extra.size()), file.name.c_str());
    printf("%llu files\n", static_cast<unsigned long long>(files.size()));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return Usage();
    if (strcmp(argv[1], "--list") == 0) return List(argv[2]);
    packwriter::CPackWriter writer;
    std::string error;
    if (!writer.AddFolder(argv[1], &error) || !writer.WriteTo(argv[2], &error)) {
        fprintf(stderr, "packwriter: %s\n", error.c_str());
        return 1;
    }
    printf("packwriter: %llu files written to \"%s\"\n", static_cast<unsigned long long>(writer.Count()), argv[2]);
    return 0;
}
