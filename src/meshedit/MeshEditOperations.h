#pragma once

// Hands the makers of the mesh-edit operations ("modelRepair",
// "boolOperation", "splitModel", "reverseNormal", "reduceFaces",
// "surfaceBlur", "extractConnTris", "selTrisTess", "selTrisMiss",
// "selTrisDigOut") to the operation registry, and the repair check to the repair tree's port.
// Start-up calls it once, on the GUI thread; calling it again changes nothing.
void installMeshEditOperations();
