#pragma once

// The scene itself: every visible model and its support parts, with the
// support-mode filters, and the triangle edges while that display switch is
// on. This is also where models marked deleted are finally destroyed, on the
// render thread with the view's context current, so that their GPU buffers go
// with them; the GUI thread is told afterwards.
// Render thread, inside the paint pass (render mutex held).
void paintModelsAndSupports();

// Nothing drawn, picked or edited keeps pointing at a model about to be
// freed: the view's current, hovered and dragged model, the selections, the
// highlights of a check and of a symmetry. Render mutex held (the render
// pass, or the GUI thread around the free).
void forgetFreedModel(const class Model* model);

// The wire-frame of one model with "triangleLine" (used by the model pass).
void paintTriangleEdges(class Model* model);
