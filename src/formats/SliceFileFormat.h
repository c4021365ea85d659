#pragma once

#include "formats/SliceSaveInputs.h"
#include "formats/StagedSaveInputs.h"
#include "io/MeshLoaderBase.h"

#include <cstdint>

class Model;
class LayerPreviewPort;
class SliceLayerSource;

// What every printer slice-file format shares: it releases its opened file
// when the interface leaves the preview, takes the layers of a save from
// the slicing result, and turns an opened file into a 3D preview model and
// layer pictures. Subclasses give the layout and the codecs.
class SliceFileFormat : public MeshLoaderBase
{
    Q_OBJECT
public:
    // Layers wider than this many pixels get no 3D preview. The layer
    // encodings let a file of a few bytes announce pictures of that size, and
    // the preview costs time in proportion to pixels times layers: fuzz
    // builds take a limit that keeps every input quick (it still holds the
    // protected generation's 4096-pixel rows), along the same code paths.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    static constexpr qint64 maxPreviewPixels = 128 * 128;
#else
    static constexpr qint64 maxPreviewPixels = 100000000;
#endif

    SliceFileFormat();

    // Shows the layer paintPreviewGetHeightIndex names for the height, and
    // gives its index.
    void paintPreviewImage(float height, int& layer) override;

    // The slicing result that saves write; set once by the application (or
    // a test). Null until then: saves then fail.
    static void setLayerSource(SliceLayerSource* source);
    static SliceLayerSource* layerSource();

    // GUI thread, where the user asks for a save to path (the window's
    // export, a file sent to a printer), before the save is queued: the
    // values that save will write, taken now by the path's slice-file format.
    static void captureForSave(const QString& path);

    // --- preview queries of formats with evenly spaced layers --------------
    // The index of the first of n layers of height t whose top is not below
    // height: n for a negative height, 0 without layers.
    static int uniformHeightToIndex(int n, float t, float height);
    // i x t inside 0..n-1, n x t past the end, 0 below it or without layers.
    static float uniformIndexToHeight(int n, float t, int index);

    // Draws grey bytes (one a pixel, row by row) into the preview item's
    // layer picture, and over them the islands of `islandLayer` unless it is
    // negative; a null layer leaves it black. pixel aspect: (width x
    // platform depth) / (height x platform width). GUI thread.
    static void paintLayerPicture(LayerPreviewPort* preview, const uint8_t* grey, int width, int height,
                                  double platformWidth, double platformDepth, int islandLayer = -1);
    // Leaves the preview item's layer picture transparent: no layer shows.
    static void clearLayerPicture(LayerPreviewPort* preview, int width, int height, double platformWidth,
                                  double platformDepth);

public slots:
    void onUiModeChanged();

private:
    // The preview item's layer picture at width x height and the plate's
    // pixel aspect; null without a picture to paint.
    static QImage* sizedLayerPicture_(LayerPreviewPort* preview, int width, int height, double platformWidth,
                                      double platformDepth);

    StagedSaveInputs staged_;

protected:
    // Closes the opened source file; called when the preview is left.
    virtual void releaseSource();

    // The values the save (or copy) to path works with: those captured when
    // it was asked for, or for one that was not (run from code), taken now
    // on the GUI thread.
    SliceSaveInputs saveInputsFor(const QString& path);

    // The preview model of a load: the given one, or a new one named by the
    // path (madeHere tells the caller to delete it when the load fails).
    static Model* previewModelFor(const QString& path, Model* given, bool& madeHere);
    // After the last preview face: finishes the mesh, keeps the model as the
    // result and enters the preview. Returns 0.
    int finishPreview(Model* model, bool imageLayers);

    // A save that cannot go on for a reason of its own: the dispatcher shows
    // this text instead of a generic one.
    int failWithText(const QString& text);
};
