#include "driver/KestranoCommandLine.h"

int main(int argc, char** argv)
{
    return runKestranoPlugin(argc, argv);
}
