#include "contourpack.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "ConversionStatus.h"
#include "SlcToQdtConverter.h"

namespace {

std::string textOf(const char* text)
{
    return text ? std::string(text) : std::string();
}

void printLine(const std::string& line)
{
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The argument lines are the library's diagnostics; rotate is not among them.
void printArguments(const SlcToQdtConverter::Arguments& arguments)
{
    printLine("srcFile = " + arguments.srcFile);
    printLine("dstPath = " + arguments.dstPath);
    printLine("fileName = " + arguments.fileName);
    printLine("ylength = " + std::to_string(arguments.ylength));
    printLine("inThick = " + std::to_string(arguments.inThick));
    printLine("inLayers = " + std::to_string(arguments.inLayers));
}

int convert(const SlcToQdtConverter::Arguments& arguments)
{
    // The progress and cancel state is process-wide: conversions take turns.
    static std::mutex oneAtATime;
    std::lock_guard<std::mutex> lock(oneAtATime);
    ConversionStatus& status = ConversionStatus::instance();
    status.begin();
    int code = CONTOURPACK_UNKNOWN_ERROR;
    try {
        code = SlcToQdtConverter(arguments, status).run();
    } catch (...) {
        code = CONTOURPACK_UNKNOWN_ERROR;
    }
    status.end(code == CONTOURPACK_OK);
    return code;
}

} // namespace

extern "C" CONTOURPACK_EXPORT int SlcToData(const char* srcFile, const char* dstPath, const char* fileName,
                                            int ylength, int inThick, int inLayers, int rotate)
{
    try {
        SlcToQdtConverter::Arguments arguments;
        arguments.srcFile = textOf(srcFile);
        arguments.dstPath = textOf(dstPath);
        arguments.fileName = textOf(fileName);
        arguments.ylength = ylength;
        arguments.inThick = inThick;
        arguments.inLayers = inLayers;
        arguments.rotate = rotate;
        printArguments(arguments);
        const int code = convert(arguments);
        printLine("slcData res = " + std::to_string(code));
        return code;
    } catch (...) {
        return CONTOURPACK_UNKNOWN_ERROR;
    }
}

extern "C" CONTOURPACK_EXPORT int Result(const char* command)
{
    try {
        ConversionStatus& status = ConversionStatus::instance();
        if (command && std::strcmp(command, "1") == 0)
            return status.progress();
        if (command && std::strcmp(command, "0") == 0)
            return status.requestCancel() ? CONTOURPACK_CANCELLED : CONTOURPACK_NOTHING_TO_CANCEL;
        return CONTOURPACK_UNKNOWN_COMMAND;
    } catch (...) {
        return CONTOURPACK_UNKNOWN_ERROR;
    }
}
