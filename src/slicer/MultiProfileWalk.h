#pragma once

#include "slicer/LayerParaContext.h"

// The walk over the layer images of a job that the slicer and every
// slice-file writer go through: which z each image is sliced at, the height
// reached, the exposure and motion values of the image and, in model mode,
// which parts of the scene it lights. With multi-profile slicing off it is
// the plain walk of the current profile.
//
// The walk reads only its context's inputs, so it may run on any thread.
class MultiProfileWalk
{
public:
    // Caller tag of the slicer: no area look-up, no write-back.
    static constexpr int slicerTag = -2;

    // Prepares a context whose inputs are set; afterwards it stands before the first image.
    static void init(LayerParaContext& context);
    // Advances to the next image; false once it passes the top of the job.
    static bool next(LayerParaContext& context, int callerTag);
    // The values of the current image from the position of `para`.
    static void computeLayerValues(LayerPara& para, const LayerWalkInputs& inputs);

private:
    static void initModelEntries_(LayerParaContext& context);
    static void initHeightRows_(LayerParaContext& context);
    static void initAreaRows_(LayerParaContext& context);
    static void addSceneRanges_(LayerParaContext& context);
    static bool nextModelImage_(LayerParaContext& context, const ProfilePrintPara& defaults);
    static bool nextAreaImage_(LayerParaContext& context, const ProfilePrintPara& defaults, int callerTag);
    static bool nextBandImage_(LayerParaContext& context, const ProfilePrintPara& defaults);
    static void step_(LayerParaContext& context, const ProfilePrintPara* defaults);
    static LayerPara newEntry_(const ProfilePrintPara& profile, int owner, double defaultHeight,
                               const LayerWalkInputs& inputs);
};
