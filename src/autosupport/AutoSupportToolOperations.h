#pragma once

// Hands the makers of the named operations of the automatic supports
// ("detectSuspend", "autoOrient", "autoAvoid", "symmetrySupport") to the
// operation registry.
// Start-up calls it once, on the GUI thread.
void installAutoSupportToolOperations();
