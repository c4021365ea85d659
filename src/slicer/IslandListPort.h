#pragma once

#include <QPointF>

struct IslandInfo;

// The island list of the island dialog, as the island run fills it. The tree
// model (SpecificIslandInfoListModel) implements it and is installed at
// start-up; until then the islands found are listed nowhere. GUI thread: the run hands its
// lists over with queued calls.
class IslandListPort
{
public:
    static IslandListPort* instance();
    static void install(IslandListPort* port);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(IslandListPort* (*maker)());

    virtual ~IslandListPort();

    // Empties both island lists; the shown rows stay until updateModel.
    virtual void clearData();
    // Both lists in ascending numeric layer order; islands of one layer come
    // out most recently appended first.
    virtual void sortByLayer();
    // Rebuilds the rows from the list on show and resets the model.
    virtual void updateModel();
    // Appends to the first list.
    virtual void appendIsland(const IslandInfo& info);
    // The layer preview's whole-layer view (centre in layer-image pixels and
    // scale), to return to from an island (GUI thread).
    virtual void setInitialView(QPointF centre, double scale);
    // The islands of a layer (counted from 0; -1: every layer) were erased:
    // they leave the list on show (GUI thread).
    virtual void removeLayerIslands(int layer);
};
