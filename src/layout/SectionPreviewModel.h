#pragma once

#include <QObject>
#include <QVariantList>

// The section preview as the panel meets it: runs "modelPreView" for a
// plane square to one axis and hands the panel the resulting hatch and
// outline lines, flattened onto the plane, to draw.
class SectionPreviewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool panelVisible READ panelVisible WRITE setPanelVisible NOTIFY panelVisibleChanged)
    Q_PROPERTY(int cutModels READ cutModels NOTIFY previewChanged)
    Q_PROPERTY(int hatchLines READ hatchLines NOTIFY previewChanged)
public:
    static SectionPreviewModel* getInstance();

    bool panelVisible() const { return panelVisible_; }
    void setPanelVisible(bool visible);
    int cutModels() const { return cutModels_; }
    int hatchLines() const { return hatchLines_; }

    // Sections every model the plane (axis 0 x, 1 y, 2 z) at value meets.
    Q_INVOKABLE void show(int axis, double value);
    // The last preview's lines on the plane: a1, b1, a2, b2 per line, in
    // world millimetres along the two other axes in their order (x, y for
    // the z plane; x, z for y; y, z for x).
    Q_INVOKABLE QVariantList hatchSegments() const { return hatch_; }
    Q_INVOKABLE QVariantList outlineSegments() const { return outline_; }

signals:
    void panelVisibleChanged();
    void previewChanged();

private:
    SectionPreviewModel();
    void collect_();

    bool panelVisible_ = false;
    int axis_ = 2;
    int cutModels_ = 0;
    int hatchLines_ = 0;
    QVariantList hatch_;
    QVariantList outline_;
};
