/*
 * Runs the converter and turns an escaping exception into the ConverterFailed exit code.
 */
#include "driver/ConversionPipeline.h"
#include "driver/KestranoCommandLine.h"

int main(int argc, char** argv)
{
    try {
        return runKestranoPlugin(argc, argv);
    } catch (...) {
        return ConverterFailed;
    }
}
