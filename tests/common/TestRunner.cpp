#include "common/TestRegistry.h"

// The one main of a folder's test program: `<folder>_tests <Subject> [args]`
// runs the test class of tst_<Subject>.cpp with Qt Test's arguments.
int main(int argc, char** argv)
{
    return TestRegistry::run(argc, argv);
}
