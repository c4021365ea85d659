#pragma once

class ApointFacesShow;
class AreaSelectPnts;
class BadEdgeShow;
class BadTriShow;
class ModelHintData;
class MoveGizmoShow;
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
// The defective triangles of the model under repair in translucent red with
// "badTri", their buffers rebuilt when dirty; while triangles are shown the
// view keeps painting frames.
void paintBadTriangles(BadTriShow* show);
// The defective edges of the model under repair with "badEdge", their
// buffers rebuilt when dirty.
void paintBadEdges(BadEdgeShow* show);
// The support editor's hints on their models, with "modelHint": frees the
// retired buffers and uploads the changed slots first.
void paintModelHints(ModelHintData* hints);
// The move gizmo: pick picture first, then on screen.
void paintMoveGizmo(MoveGizmoShow* gizmo);
// The area-selected support points of the selection's model with
// "pointsSimple", their buffer rebuilt when dirty.
void paintAreaSelectPoints(AreaSelectPnts* cloud);
