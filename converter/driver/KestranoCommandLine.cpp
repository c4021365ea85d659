#include "driver/KestranoCommandLine.h"

#include "driver/AsciiCase.h"
#include "driver/ConversionPipeline.h"
#include "driver/CreateInstance.h"
#include "driver/Dprintf.h"

#include <cstdio>
#include <sys/stat.h>

namespace {

const char* const converterVersion = "2.2.15";

void banner()
{
    DPRINTF("----- Kestrano File Format Converter. ---------\n");
    DPRINTF("Used For Change Gf File to Kestrano machine file.\n");
    DPRINTF("Support Format:   qfs, qf0, qfx, qfmo, qfms, qfmx, qfsq, qfma, qfmb, qn3, qn3m, dlp, \n");
    DPRINTF("Author:           VOLMIRAX developers\n");
    DPRINTF("Data:             2022.06.07\n");
    const std::string version = std::string("version:          ") + converterVersion + "\n";
    DPRINTF("%s", version.c_str());
    DPRINTF("Feedback:         through the VOLMIRAX support page\n");
    DPRINTF("------------------------------------------------\n");
}

int usage(const char* program)
{
    std::fprintf(stderr, "Please check commandline information.\n");
    std::fprintf(stderr, "Usage: %s infile outfile\n", program ? program : "KestranoPlugin");
    std::fflush(stderr);
    return ConverterBadArguments;
}

// The text after the last '.', or the whole path without one; lower case.
std::string extension(const std::string& path)
{
    const size_t dot = path.rfind('.');
    return asciiLower(dot == std::string::npos ? path : path.substr(dot + 1));
}

// The Kestrano side is created under "qfsImg" or "qf0Img"; both keys name
// the same class, which tells the versions apart by the file itself.
std::string kestranoKey(int flag)
{
    return flag ? "qfsImg" : "qf0Img";
}

// The first argument that reads as an option: it starts with '-' and names
// no file ("./-name" names one that does not exist yet). The converter takes
// none, and would otherwise write a file named after it.
const char* firstOption(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        struct stat info;
        if (argv[i][0] == '-' && stat(argv[i], &info) != 0)
            return argv[i];
    }
    return nullptr;
}

} // namespace

bool paths_given(const char* input, const char* output)
{
    if (input && *input && output && *output)
        return true;
    std::fprintf(stderr, "Error: Please Check input filepath and output filepath!");
    std::fflush(stderr);
    return false;
}

bool read_helper(const std::string& input, const std::string& output, int& flag)
{
    const bool gfInput = extension(input) == "gf";
    flag = extension(gfInput ? output : input) == "qfs" ? 1 : 0;
    return gfInput;
}

int GfFile2QfsFile(const std::string& input, const std::string& output, int flag)
{
    ConversionFiles files;
    files.writer = CreateInstance::newSlicedFile(kestranoKey(flag));
    files.reader = CreateInstance::newSlicedFile("gf");
    files.checkOutputSuffix = true;
    return ConversionPipeline(files, input, output).run();
}

int QfsFile2GfFile(const std::string& input, const std::string& output, int flag)
{
    ConversionFiles files;
    files.writer = CreateInstance::newSlicedFile("gf");
    files.reader = CreateInstance::newSlicedFile(kestranoKey(flag));
    files.inputOpenError = "open qfs file error!!";
    files.outputOpenError = "open vexil file error!!";
    files.readerGoesBySuffix = true;
    return ConversionPipeline(files, input, output).run();
}

int runKestranoPlugin(int argc, char** argv)
{
    banner();
    if (const char* option = argc > 1 ? firstOption(argc, argv) : nullptr) {
        std::fprintf(stderr, "Unknown option: %s\n", option);
        return usage(argv[0]);
    }
    if (argc <= 2)
        return usage(argc > 0 ? argv[0] : nullptr);
    // A third path is a mistake, such as an unquoted blank in a path.
    if (argc > 3) {
        std::fprintf(stderr, "Unexpected argument: %s\n", argv[3]);
        return usage(argv[0]);
    }
    if (!paths_given(argv[1], argv[2]))
        return ConverterBadArguments;
    int flag = 0;
    if (read_helper(argv[1], argv[2], flag))
        return GfFile2QfsFile(argv[1], argv[2], flag);
    return QfsFile2GfFile(argv[1], argv[2], flag);
}
