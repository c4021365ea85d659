#pragma once

class Model;

// The two sphere meshes the balls of the view are drawn from, loaded once
// at start-up from the resource folder's support templates and kept for
// the whole process (not part of the scene).
namespace templateSpheres {

// Null until loaded.
Model* highPrecisionSphere();
Model* supportSphere();

} // namespace templateSpheres

// Loads both templates (once; later calls do nothing). A missing file is
// logged and leaves that template null.
void loadTemplateSpheres();
