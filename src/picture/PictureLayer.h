#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>

struct PictureItem;

// One layer of the picture designer; it owns its items, first at the bottom.
class PictureLayer
{
public:
    PictureLayer();
    ~PictureLayer();
    PictureLayer(const PictureLayer&) = delete;
    PictureLayer& operator=(const PictureLayer&) = delete;

    double z = 0.0;
    double height = 3.0;
    double offset = 0.0;
    QString name = QStringLiteral("Layer");
    bool visible = true;
    QColor color = QColor(255, 0, 0, 255);
    QList<PictureItem*> items;
    // The outline items of each text tag, by tag id, so that a tag drawn
    // again replaces its own outlines.
    QHash<int, QList<PictureItem*>> textItems;

    // The layer and every item of items take the colour.
    void setColorAll(const QColor& colour);
};
