#pragma once

#include <cstdint>
#include <vector>

// The island pixels the user erased on the preview's layers, as the island run
// and the slice-file writers use them. The pixel store (PixelProcessSave)
// implements it and is installed at start-up; until then nothing was erased.
class IslandPixelsPort
{
public:
    static IslandPixelsPort* instance();
    static void install(IslandPixelsPort* port);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(IslandPixelsPort* (*maker)());

    virtual ~IslandPixelsPort();

    // A fresh run over `layers` layers: no layer marked, both flags off.
    // GUI thread.
    virtual void resetForRun(int layers);
    virtual bool hasIslandLayer(int /*layer*/) const { return false; }
    // Writes the recorded pixel values of a layer (their low byte) into an
    // 8-bit width x height image stored with `flips` (0 mirror X, 1 mirror
    // Y, 2 both, in order). Nothing for a layer outside the run.
    virtual void applyLayerPixels(int layer, uint8_t* image, int width, int height, const std::vector<int>& flips) const;
};
