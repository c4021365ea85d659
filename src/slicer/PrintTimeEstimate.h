#pragma once

#include "slicer/PrintSummary.h"

class CurrentMachinePara;

// The estimated print time of a print summary, from its exposure, rest and
// motion values; printers whose firmware moves by its own profile have
// motion factors of their own.
class PrintTimeEstimate
{
public:
    // Motion seconds of one bottom or normal layer.
    static double motionTime(const PrintSummary& s, bool bottom);
    // Brings s.printTimeSeconds up to date, with `compensation` seconds
    // added per layer; false, leaving the stored estimate, when a speed it
    // needs is 0. A slow-lift distance beyond both lifts becomes 0.
    static bool update(PrintSummary& s, double compensation);
    // The printer's measured per-layer correction, when the user enabled it.
    static double compensationOf(const CurrentMachinePara& machine);
};
