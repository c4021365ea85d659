#pragma once

#include <QColor>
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
};
