#pragma once

#include <QObject>

// Whether the dental tools' panel is open; the Layout menu opens it and the
// panel closes itself.
class DentalPanelModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool panelVisible READ panelVisible WRITE setPanelVisible NOTIFY panelVisibleChanged)
public:
    static DentalPanelModel* getInstance();

    bool panelVisible() const { return panelVisible_; }
    void setPanelVisible(bool visible);

signals:
    void panelVisibleChanged();

private:
    DentalPanelModel() = default;

    bool panelVisible_ = false;
};
