#pragma once

// Hands the makers of the mesh-edit operations ("modelRepair",
// "boolOperation", "splitModel", "reverseNormal", "reduceFaces",
// "surfaceBlur", "extractConnTris", "selTrisTess") to the operation registry. Start-up
// calls it once, on the GUI thread; calling it again changes nothing.
void installMeshEditOperations();
