// Writes the seed corpora of the fuzz targets into corpus/<target>/ below
// the folder given (fuzz/ of the source tree when the seeds change).
#include "seeds/MeshSeeds.h"
#include "seeds/SlcSeeds.h"
#include "seeds/SliceSeeds.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: %s FOLDER\n", argv[0]);
        return 1;
    }
    const std::string root = std::string(argv[1]) + "/corpus";
    if (!SliceSeeds::write(root) || !MeshSeeds::write(root) || !SlcSeeds::write(root)) {
        std::fprintf(stderr, "a seed could not be written\n");
        return 1;
    }
    return 0;
}
