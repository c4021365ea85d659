#pragma once

#include <vector>

class Model;

// The shown and selected flags of the models a job works on, as they stood
// when the job started. The model list writes the shown flag under the
// render mutex while the job runs, so both flags are read under it, once,
// from the job's own thread (never from the render thread, which holds the
// mutex while it draws).
class ShownSelectedModels
{
public:
    static ShownSelectedModels read(const std::vector<Model*>& models);
    // Shown and selected: the models a support job works on.
    bool contains(const Model* model) const;
    bool shown(const Model* model) const;
    bool selected(const Model* model) const;

private:
    struct Flags
    {
        const Model* model = nullptr;
        bool shown = false;
        bool selected = false;
    };
    const Flags* find_(const Model* model) const;

    std::vector<Flags> flags_;
};
