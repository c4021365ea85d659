#pragma once

class ApointFacesShow;
class SymmetryPreviewData;

// Geometry other tools leave in the render-data holders, drawn over the
// scene (render thread, render mutex held).

// A flat diamond in the plane of each face picked for measuring, 0.1 above
// it, centred on the picked point; it follows its model.
void paintPickedFaceMarkers(ApointFacesShow* show);
// The preview meshes of symmetric supports on their model, translucent.
void paintSymmetryPreview(SymmetryPreviewData* data);
// The developer primitives typed into the debug list ("P x y z" ball,
// "L" line, "F" triangle, "S2 n" recorded polyline), while the list shows.
void paintDebugCommands();
