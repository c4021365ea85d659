#pragma once

#include <vector>

class Model;

// The models a support job works on: selected and shown when the job starts.
// The model list writes the shown flag under the render mutex while the job
// runs, so both flags are read under it, once, from the job's own thread
// (never from the render thread, which holds the mutex while it draws).
class ShownSelectedModels
{
public:
    static ShownSelectedModels read(const std::vector<Model*>& models);
    bool contains(const Model* model) const;

private:
    std::vector<const Model*> chosen_;
};
