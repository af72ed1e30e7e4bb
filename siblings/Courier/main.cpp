// The report sender stand-in: records how it was started and ends. Each run appends to
// "Courier.txt" in the current folder:
//     [run]
//     cmdline=<its command line>
//     arg=<argument 1>
//     arg=<argument 2> ...
//     [end]
// one line each, ended by "\r\n".
#include "win32.h"

#include <stdio.h>

int main(int argc, char** argv) {
    FILE* record = PlatOpenFile("Courier.txt", "ab");
    if (!record) return 1;
    const char* line = GetCommandLineA();
    fprintf(record, "[run]\r\ncmdline=%s\r\n", line ? line : "");
    for (int i = 1; i < argc; ++i) fprintf(record, "arg=%s\r\n", argv[i]);
    fprintf(record, "[end]\r\n");
    fclose(record);
    return 0;
}
