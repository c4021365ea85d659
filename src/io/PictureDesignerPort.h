#pragma once

#include <QList>
#include <QPointF>

#include <vector>

#include "io/PictureItem.h"

// The picture designer's document as the designer G-code files read and write
// it: the drawing area's height, the items a file adds to the current layer and
// the paths of the visible layers. The designer's layer list
// (PictureLayerListModel) implements it and is installed at start-up; until
// then there is no drawing area and nothing to add to. GUI thread, but for the
// height.
class PictureDesignerPort
{
public:
    static PictureDesignerPort* instance();
    static void install(PictureDesignerPort* port);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(PictureDesignerPort* (*maker)());

    virtual ~PictureDesignerPort();

    virtual int getPaintHeight() const { return 0; }
    // Appends the items to the current layer, which owns them from now on.
    virtual void addToCurrentLayer(const QList<PictureItem*>& items);
    // Every path point of the visible layers' path items, in drawing order:
    // a figure's start, then every segment's end.
    virtual std::vector<QPointF> visiblePathPoints() const;
};
