#pragma once

#include <QString>

// The values of the interface's theme that the layers below the window use:
// the display scale and the view tools the theme switches off. The window's
// theme (Theme) derives from it and is installed at start-up; until then the
// defaults below hold.
class ThemePort
{
public:
    static ThemePort* instance();
    static void install(ThemePort* theme);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(ThemePort* (*maker)());

    virtual ~ThemePort();

    // A named size of the theme, already multiplied by r; 0 without a theme.
    virtual double getSize(const QString& name) const;

    // Display scale that every interface size is multiplied by.
    double r = 1.0;
    // Bits of view tools switched off by the theme; bit value 2 blocks model
    // drags and move-arrow grabs.
    int disableSpecifyTools = 0;
};
