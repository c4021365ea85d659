#pragma once

#include <QObject>
#include <QTimer>

class SliceScene;
class SlicerJob;

// The slicing entry the interface calls ("Slice"): checks the print
// parameters and the fit on the plate, takes a copy of the settings and
// queues the main slicing job. GUI thread only.
class Slicer : public QObject
{
    Q_OBJECT
public:
    static Slicer* getInstance();
    // Stops the speed-up question when the entry exists; creates nothing.
    static void stopSpeedUpTimer();

    Q_INVOKABLE void startSlice(bool bForce);
    Q_INVOKABLE void startSlice() { startSlice(false); }
    // True when a model or its supports leave the printable volume; the
    // question has then been asked already.
    bool checkOutOfBounds(SliceScene& scene);
    // The scene's outline, placed as a run bakes it, against the printable
    // rectangle (xmin, xmax, ymin, ymax) and the build height: touching a
    // limit counts as inside. The live models are left as they are.
    static bool sceneOutOfBounds(SliceScene& scene, const float printable[4], float machineHeight);
    // The same for the scene as it is now.
    static bool sceneOutOfBounds(const float printable[4], float machineHeight);

    // Offers faster slicing options while a run takes long.
    QTimer speedUpTimer;

public slots:
    void questionForSlicerSpeedUp();

private:
    Slicer();
    static Slicer* existing_;
};
