// Linked into the tests that drive the window's objects through the lower
// layers: the window's implementations are installed behind the ports, and
// the built-in formats with the registry, as soon as the test's application
// object exists, as start-up does in the program.
#include "startup/BuiltinFormats.h"
#include "startup/PortWiring.h"

#include <QCoreApplication>

namespace {
void installProgramWiring()
{
    installWindowPorts();
    installBuiltinFormats();
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProgramWiring)
