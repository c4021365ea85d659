#pragma once

#include <QObject>

// Whether the dental tools' panel is open (the Layout menu opens it and the
// panel closes itself), and how many teeth lines the last run showed (-1
// before the first run).
class DentalPanelModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool panelVisible READ panelVisible WRITE setPanelVisible NOTIFY panelVisibleChanged)
    Q_PROPERTY(int teethLines READ teethLines NOTIFY teethLinesChanged)
public:
    static DentalPanelModel* getInstance();

    bool panelVisible() const { return panelVisible_; }
    void setPanelVisible(bool visible);
    int teethLines() const { return teethLines_; }
    void setTeethLines(int count);

signals:
    void panelVisibleChanged();
    void teethLinesChanged();

private:
    DentalPanelModel() = default;

    bool panelVisible_ = false;
    int teethLines_ = -1;
};
