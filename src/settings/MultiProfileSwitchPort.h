#pragma once

#include <QColor>
#include <QVector>

// Whether a job is sliced with several print profiles, and by which rule. The
// multi-profile rules (MultiProfileModel) implement it and are installed at
// start-up; until then one profile is used.
class MultiProfileSwitchPort
{
public:
    static MultiProfileSwitchPort* instance();
    static void install(MultiProfileSwitchPort* port);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(MultiProfileSwitchPort* (*maker)());

    virtual ~MultiProfileSwitchPort();

    virtual bool getEnabled() const { return false; }
    // 0 by height band, 1 by model, 2 by layer area.
    virtual int getMode() const { return 0; }

    // The end height and colour of every rule, in list order, as the 3D view
    // draws the height bands (any thread).
    struct HeightBand
    {
        float endHeight = 0.0f;
        QColor colour;
    };
    virtual QVector<HeightBand> heightBands() const { return {}; }
};
