#pragma once

#include "io/MeshLoaderBase.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QVector>

struct PathNode;
struct PictureItem;

// SVG drawings open into the picture designer: the outlines of their paths,
// polylines, polygons and lines become filled path items of the current
// layer, one SVG user unit per drawing-area pixel. No model is made.
class SvgMesh : public MeshLoaderBase
{
    Q_OBJECT
public:
    static SvgMesh* getInstance();

    [[nodiscard]] int load(const QString& path, Model* target) override;
    [[nodiscard]] int save(const QString&) override { return 0; }
    [[nodiscard]] int copy(const QString&) override { return 0; }

    // Parses one "d" or "points" text; every closed figure set becomes an item.
    static void parsePathData(const QString& data, QList<PictureItem*>& items);
    // Appends the straight segments approximating one elliptical arc.
    static void arc2Line(const QPointF& from, const QPointF& to, const QPointF& radii, double rotationDegrees,
                         bool largeArc, bool sweep, QVector<PathNode>& nodes);
    // The items read from an SVG text, in the order the loader adds them.
    // Returns 0, or errInvalid when the text is not well-formed XML.
    [[nodiscard]] static int readItems(const QByteArray& text, QList<PictureItem*>& items);
    // Hands the items to the current layer, moving them into the drawing
    // area when none of them lies in it. GUI thread.
    static void placeItems(const QList<PictureItem*>& items);

public slots:
    void onUiModeChanged();

private:
    SvgMesh();
};
