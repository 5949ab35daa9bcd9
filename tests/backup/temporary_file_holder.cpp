// Test helper: makes a named temporary file beside TARGET the way the archive does on a file
// system without unnamed files, writes to it, prints its path and waits to be signalled.

#include "backup/replacement_file.h"
#include "backup/temporary_files.h"

#include <QString>
#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[]) {
    if (argc != 2)
        return 2;
    TemporaryFiles::removeOnSignals();
    ReplacementFile file(QString::fromLocal8Bit(argv[1]), ReplacementFile::Naming::Named);
    file.write("partial", 7);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;)
        ::pause();
}
