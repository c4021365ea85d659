#pragma once

class SectionDebugDump;

// The developer's debug list as the plane sections see it: when joining by
// distance has to close open paths of a section that knows its source
// triangles, the section leaves its paths, its open ends and the triangles
// behind them there. The debug list (DebugInfoModel) implements it and is
// installed at start-up; until then nothing is recorded.
class SectionDebugPort
{
public:
    static SectionDebugPort* instance();
    static void install(SectionDebugPort* port);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(SectionDebugPort* (*maker)());

    virtual ~SectionDebugPort();

    // While the list is shown a new dump would replace what is being looked at.
    virtual bool isShown() const { return true; }
    // Replaces the list's content with the dump and shows the list. Any
    // thread: the list takes it up on its own thread.
    virtual void showDump(const SectionDebugDump& dump);
};
