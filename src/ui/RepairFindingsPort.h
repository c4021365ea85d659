#pragma once

// The repair check as the repair tree reaches it: a click on a branch or on
// one of its findings. The check operation (ModelRepairOp) implements it and
// is installed at start-up; until then clicks change nothing.
class RepairFindingsPort
{
public:
    static RepairFindingsPort* instance();
    static void install(RepairFindingsPort* port);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(RepairFindingsPort* (*maker)());

    virtual ~RepairFindingsPort();

    // Branch 0 broken surfaces, 1 broken edges, 2 holes, 3 redundant shells;
    // entry -1 for the branch row itself, else the finding's row.
    virtual void showFinding(int branch, int entry) { (void)branch, (void)entry; }
};
