#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

class SlicerJob;

// Preview pictures of the sliced scene for slice files: the scene is
// rendered from a list of camera views and each picture is cut to the
// printed objects and fitted into the size a file format stores.
class SlicerScreenshots
{
public:
    // The colour the 3D view clears to by default; everything else counts
    // as part of the scene when cropping.
    static constexpr QRgb kSceneBackground = 0xFF5A5A5A;

    // The scene's content centred on a canvas 1.2 times its larger side (in
    // the target's proportions), scaled to width x height. blackBackground
    // paints the canvas and the crop's background pixels black.
    static QImage fitImage(const QImage& picture, int width, int height, bool blackBackground);

    // Job thread: one capture of the scene per comma-separated view code
    // (1 home, 2 front, 3 left, anything else the user's camera), taken in
    // order into pictures. The view setting is restored afterwards.
    void capture(const QString& viewsText);
    void grabViews();

    // A view that has never painted answers no request, and one that stops
    // painting (a minimised window) must not hang the save: each request
    // waits at most this long, then the picture already held is taken.
    static constexpr int kRequestPollMs = 50;
    static constexpr int kRequestTimeoutMs = 5000;

    // The slicing job whose screenshot the view fills; the main job when null.
    SlicerJob* job = nullptr;
    QList<QImage> pictures;
    int viewCount = 3;
    QStringList views;
    int savedView = 0;
};
