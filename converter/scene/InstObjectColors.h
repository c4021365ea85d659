#pragma once
// Colours of the scene's nodes (r, g, b in 0..1). Internal linkage: every
// source file has its own copy of the same values.

#include "trimesh/TriMesh.h"

namespace InstObjectColors {

static const trimesh::Vec<3, float> MAIN_NORMAl(0.8046875f, 0.8046875f, 0.8046875f);
static const trimesh::Vec<3, float> MAIN_SELECT(0.07421875f, 0.92578125f, 0.9296875f);
static const trimesh::Vec<3, float> SUPPORT_NORMAL(0.691f, 0.438f, 0.32f);
static const trimesh::Vec<3, float> SUPPORT_SELECT(0.559f, 0.203f, 0.227f);
static const trimesh::Vec<3, float> SPLITCUT_NORMAL(0.88f, 0.0f, 0.0f);
static const trimesh::Vec<3, float> SPLITRES_NORMAL(0.691f, 0.438f, 0.32f);

} // namespace InstObjectColors
