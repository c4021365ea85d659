#pragma once

#include <QObject>

#include "core/ThemePort.h"

// Look of the interface: named colours, sizes and fonts from the theme
// files, and the display scale r that every interface size is multiplied by.
// One process-wide object, created on first use on the GUI thread; the display
// scale and the switched-off tools are ThemePort's, for the layers below.
class Theme : public QObject, public ThemePort
{
    Q_OBJECT
    Q_PROPERTY(int disableSpecifyTools READ getDisableSpecifyTools WRITE setDisableSpecifyTools
                   NOTIFY disableSpecifyTools_Notify)
public:
    static Theme* getInstance();

    int getDisableSpecifyTools() const { return disableSpecifyTools; }
    void setDisableSpecifyTools(int bits);

signals:
    void disableSpecifyTools_Notify();

private:
    Theme() = default;
};
