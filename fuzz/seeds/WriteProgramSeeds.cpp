// Writes the seed corpora of the main program's fuzz targets into
// corpus/main_<target>/ below the folder given (fuzz/ of the source tree when
// a format changes).
#include "program/ProgramSession.h"
#include "seeds/ProgramSeeds.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: %s FOLDER\n", argv[0]);
        return 1;
    }
    ProgramSession::start();
    if (!ProgramSeeds::write(std::string(argv[1]) + "/corpus")) {
        std::fprintf(stderr, "a seed could not be written\n");
        return 1;
    }
    return 0;
}
