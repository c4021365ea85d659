#pragma once

#include <QObject>

// Look of the interface: named colours, sizes and fonts from the theme
// files, and the display scale r that every interface size is multiplied by.
// One process-wide object, created on first use on the GUI thread.
class Theme : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int disableSpecifyTools READ getDisableSpecifyTools WRITE setDisableSpecifyTools
                   NOTIFY disableSpecifyTools_Notify)
public:
    static Theme* getInstance();

    // Display scale (1.0 until derived from the "displayScale" setting and
    // the screen size).
    double r = 1.0;

    // Bits of view tools switched off by the theme; bit value 2 blocks model
    // drags and move-arrow grabs.
    int disableSpecifyTools = 0;
    int getDisableSpecifyTools() const { return disableSpecifyTools; }
    void setDisableSpecifyTools(int bits);

signals:
    void disableSpecifyTools_Notify();

private:
    Theme() = default;
};
