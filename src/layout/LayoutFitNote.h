#pragma once

#include <QString>

// The progress line's note on models a layout left beside the plate. A later
// layout that places them all takes its note back, or the line would go on
// telling of models that stand on the plate by now; any other text shown
// since stays.
class LayoutFitNote
{
public:
    // note: the layout's words on the models it could not place; empty when
    // every model found room.
    static void report(const QString& note);

private:
    static QString shown_;
};
