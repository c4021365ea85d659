#pragma once

#include "io/GcodePathData.h"
#include "io/MeshLoaderBase.h"

#include <QFile>
#include <QImage>
#include <QReadWriteLock>
#include <QSize>

#include <QList>
#include <QPointF>

#include <atomic>
#include <functional>
#include <vector>

class Model;
struct PictureItem;

// G-code files ("gcode", "nc", "gcodex"). Reading turns the moves into a
// preview model whose walls follow the extruding moves from one layer height
// to the next, and answers the layer preview with each layer's moves.
// For "gcodex" files each layer also becomes a path in the picture designer,
// and writing one stores the designer's visible paths instead.
// Writing other G-code exports the current slice result as a perimeter toolpath.
class GcodeMesh : public MeshLoaderBase
{
    Q_OBJECT
public:
    static GcodeMesh* getInstance();

    [[nodiscard]] int load(const QString& path, Model* target) override;
    [[nodiscard]] int save(const QString& path) override;
    [[nodiscard]] int copy(const QString& path) override;

    void paintPreviewImage(float height, int& layer) override;
    void paintPreviewImageNr(int layer) override;
    void paintPreviewLayerCnt(int& count) override;
    void paintPreviewGetIndexHeight(int index, float& height) override;
    void paintPreviewGetHeightIndex(float height, int& layer) override;

    // The layer's moves as lines on a machine-sized image: green where the
    // move extrudes, red where it travels (white for both when mono).
    QImage drawLayer(int layer, bool mono) const;

    // Walls between consecutive heights: two triangles per extruding move,
    // from the previous height up to the move's own.
    static void addWalls(const GcodePathData& data, Model& model, const std::atomic<bool>* cancel);

    // One designer path per height, y flipped into a canvas of the given
    // height; extruding moves are lines, the others start new figures. The
    // caller owns the items; none are left when the read is cancelled.
    static QList<PictureItem*> pictureItems(const GcodePathData& data, double canvasHeight,
                                            const std::atomic<bool>* cancel);
    // The designer's visible paths as a "gcodex" file: one travel per path point.
    static QByteArray designerGcode(const std::vector<QPointF>& pathPoints, double canvasHeight);

public slots:
    void getLayerImageDataSlot(int layer, QVector<unsigned char>& data) override;
    void getLayerImageSizeSlot(QSize& size) override;
    void onUiModeChanged();

private:
    GcodeMesh();
    void fillPreviewSummary_(const QString& path) const;
    int writeReplacing_(const QString& path, const std::function<bool(QFile&)>& write);
    bool loadPictureItems_(const QString& path);
    int saveDesignerPaths_(const QString& path);

    QFile file;
    // The last read; written by a load on the job thread, read by the
    // preview on the GUI thread and by island detection on pool threads.
    mutable QReadWriteLock dataLock;
    GcodePathData pathData;
    QString openedPath;
};
