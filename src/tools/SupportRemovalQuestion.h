#pragma once

#include "jobs/OperationRecord.h"

class Model;

// The question asked before a step that would invalidate supports. One
// step waits for the answer at a time; a new question replaces it.
class SupportRemovalQuestion
{
public:
    static SupportRemovalQuestion& instance();

    // True when a model of the record has supports: the question is shown
    // and the step is postponed. For an undo or redo the history cursor is
    // put back to where it stood before the step.
    bool ask(const OperationRecord& record, bool redoing);

    // The user accepted: removes the supports and carries the step out.
    void accept();

    const OperationRecord& pendingRecord() const { return pending; }

private:
    enum class Step { Redo, Undo, NewRequest };

    SupportRemovalQuestion() = default;
    static bool hasSupportsToRemove_(Model* model);

    OperationRecord pending;
    Step step = Step::Redo;
    bool recordNewRequest = false;
};
