#pragma once

#include <QFuture>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

// The orientation cube's pictures: one per language suffix ("_en", "_cn",
// "_trcn") and face name ("normal", "back", "bottom", "front", "right",
// "left", "top", "all"), 1200x800 each. The window's first frame needs only
// the plain picture of its language, so the others are not decoded before
// it: a picture asked for is decoded then, and decodeRestInBackground()
// decodes the remaining ones on the global thread pool once the window is
// up. Used from one thread at a time: the item's, or the render thread
// while the item's waits for it to synchronise.
class CubeFaceImages
{
public:
    CubeFaceImages() = default;
    ~CubeFaceImages();
    CubeFaceImages(const CubeFaceImages&) = delete;
    CubeFaceImages& operator=(const CubeFaceImages&) = delete;

    // The picture of that suffix and name (case-insensitive); a null image
    // for a pair that has none.
    QImage image(const QString& suffix, const QString& name);
    // Starts decoding that picture on the thread pool, so that it may be
    // ready when first asked for; an unknown pair or a second call does nothing.
    void decodeInBackground(const QString& suffix, const QString& name);
    // Starts decoding every picture not decoded yet; a second call does nothing.
    void decodeRestInBackground();

private:
    static bool isKnown_(const QString& key);
    static QImage decode_(const QString& key);
    // Takes the background's pictures in, waiting for it if it still runs.
    void collectBackground_();
    void collectFirst_();

    QHash<QString, QImage> decoded_;
    QString firstKey_;
    QFuture<QImage> first_;
    QStringList pending_;
    QFuture<QImage> background_;
    bool backgroundStarted_ = false;
};
