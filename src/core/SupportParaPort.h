#pragma once

// The support parameters that a model remembers when its supports are made,
// to tell later whether they still fit. The support parameters (SupportPara)
// implement it and are installed at start-up; until then all read 0.
class SupportParaPort
{
public:
    static SupportParaPort* instance();
    static void install(SupportParaPort* parameters);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(SupportParaPort* (*maker)());

    virtual ~SupportParaPort();

    // Automatic-support density in percent.
    virtual double densityPercent() const { return 0.0; }
    // Tip diameter at its upper end and pillar diameter (mm).
    virtual double tipUpDiameter() const { return 0.0; }
    virtual double middleDiameter() const { return 0.0; }
};
