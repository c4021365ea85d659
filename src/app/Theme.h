#pragma once

#include <QObject>

// Look of the interface: named colours, sizes and fonts from the theme
// files, and the display scale r that every interface size is multiplied by.
// One process-wide object, created on first use on the GUI thread.
class Theme : public QObject
{
    Q_OBJECT
public:
    static Theme* getInstance();

    // Display scale (1.0 until derived from the "displayScale" setting and
    // the screen size).
    double r = 1.0;

private:
    Theme() = default;
};
