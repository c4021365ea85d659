#pragma once

// Installs, behind every port that a lower layer owns, the window's object
// that implements it, and the factory of the automatic support engine. The
// objects are installed as makers: each is made on first use, as it would
// be if the lower layer called it directly. Start-up calls this on the GUI
// thread before anything else reaches those layers. Calling it again changes
// nothing. It also hands the makers of the operations of the folders above
// tools to the operation registry.
void installWindowPorts();
