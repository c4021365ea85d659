#pragma once

class PreviewPaiter;

// The process around the main program's readers, set up once as the
// program's start-up leaves it for them: an application object on an
// off-screen display, a private settings folder, the layer preview item the
// slice-file readers write their summary and pictures into, and the scene's
// support list. A small printer screen keeps the G-code and svgx pictures,
// which are drawn at the printer's resolution, cheap.
class ProgramSession
{
public:
    // Safe to call on every input; only the first call does anything.
    static void start();
    static PreviewPaiter& preview();
};
