#pragma once

struct Box3f;

// Whether every side of one box lies within tolerance of the other's: models
// copied onto one spot share their faces, so no edge of one crosses a face
// of the other, yet they fill the same space.
bool boxesCoincide(const Box3f& a, const Box3f& b, float tolerance);
