#pragma once

// Hands the makers of the plate layout's named operations ("autoLayout",
// "autoLayout_pro", "autoLayoutPro", "autoScale", "cut", "modelPreView") to the operation
// registry. Start-up calls it once, on the GUI thread; calling it again
// changes nothing.
void installLayoutOperations();
