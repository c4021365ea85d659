#pragma once

#include <functional>

// Keeps every model of the scene allocated while it lives: models marked
// deleted stay listed (and marked) until the last hold goes. A job that reads
// the scene's models on its own thread takes one when it is made, on the GUI
// thread, so that an undo or a removal meanwhile cannot free a model whose
// address it holds. Movable, not copyable; may be let go on any thread.
class ModelSetHold
{
public:
    ModelSetHold();
    ~ModelSetHold();
    ModelSetHold(ModelSetHold&& other) noexcept;
    ModelSetHold& operator=(ModelSetHold&& other) noexcept;
    ModelSetHold(const ModelSetHold&) = delete;
    ModelSetHold& operator=(const ModelSetHold&) = delete;

    void release();
    bool holds() const { return holding_; }

    // Runs `unlist` (which takes the marked models off the scene's list)
    // unless a hold is out, with no hold taken meanwhile. When held it
    // returns false, and the last hold let go on the GUI thread deletes the
    // marked models (ModelSet::deleteMarkedModels).
    static bool unlessHeld(const std::function<void()>& unlist);
    static bool held();

private:
    bool holding_ = false;
};
