#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "core/ThemePort.h"

class Configuration;

// Look of the interface: named colours, sizes and fonts from the theme
// files, and the display scale r that every interface size is multiplied by.
// One process-wide object, created on first use on the GUI thread; the display
// scale and the switched-off tools are ThemePort's, for the layers below.
//
// Theme files are settings files in the resource folder's "theme" folder,
// one entry per line: "<kind>@<name>:<value>" with the kinds "color" (three
// decimal numbers "r,g,b"), "size", "fontFamily" and "fontPixel"; a value may
// also name an earlier entry of the same kind. "name" names the theme and
// "themeType" is what "__inherit" of another theme file refers to.
class Theme : public QObject, public ThemePort
{
    Q_OBJECT
    Q_PROPERTY(QString objectName READ getObjectName WRITE setObjectNameText NOTIFY objectName_Notify)
    Q_PROPERTY(float zero READ getZero WRITE setZero NOTIFY zero_Notify)
    Q_PROPERTY(QString null READ getNull WRITE setNull NOTIFY null_Notify)
    Q_PROPERTY(double r READ getR WRITE setR NOTIFY r_Notify)
    Q_PROPERTY(bool isOpenImageTooltip READ getIsOpenImageTooltip WRITE setIsOpenImageTooltip NOTIFY
                   isOpenImageTooltip_Notify)
    Q_PROPERTY(int disableSpecifyTools READ getDisableSpecifyTools WRITE setDisableSpecifyTools
                   NOTIFY disableSpecifyTools_Notify)
public:
    static Theme* getInstance();
    ~Theme() override;

    // f = min(height / 1024, width / 1920), at least 0.8; r = percent / 100 x f.
    static double displayScaleFor(int screenWidth, int screenHeight, double percent);

    QString getObjectName() const { return objectNameText; }
    void setObjectNameText(const QString& value);
    float getZero() const { return zero ? 1.0f : 0.0f; }
    void setZero(float value);
    QString getNull() const { return nullText; }
    void setNull(const QString& value);
    double getR() const { return r; }
    void setR(double value);
    bool getIsOpenImageTooltip() const { return isOpenImageTooltip; }
    void setIsOpenImageTooltip(bool value);
    int getDisableSpecifyTools() const { return disableSpecifyTools; }
    void setDisableSpecifyTools(int bits);

    // Lookups in the current theme; an unknown name logs and gives the
    // fallback (red, 100 unscaled, "None", 100 unscaled).
    Q_INVOKABLE float getSize(QString name) const;
    Q_INVOKABLE QString getFontFamily(QString name) const;
    Q_INVOKABLE QString getFontFamily() const { return getFontFamily(QString()); }
    Q_INVOKABLE float getFontPixel(QString name) const;
    Q_INVOKABLE float getFontPixel() const { return getFontPixel(QString()); }
    Q_INVOKABLE QColor getColor(QString name) const;
    Q_INVOKABLE double _r() const { return r; }
    Q_INVOKABLE QStringList getThemesName() const { return themeTable.keys(); }
    // Applies the named theme; reload reads its file again first. An empty
    // or unknown name leaves the current theme in force.
    Q_INVOKABLE void setCurrentTheme(QString theme, bool reload);
    Q_INVOKABLE void setCurrentTheme(QString theme) { setCurrentTheme(theme, false); }
    Q_INVOKABLE QString getCurrentTheme() const { return currentTheme; }
    // Reloads the current theme and makes bindings that read objectName,
    // zero or null evaluate again.
    Q_INVOKABLE void reloadUI();

public slots:
    void updateUI();

signals:
    void objectName_Notify();
    void zero_Notify();
    void null_Notify();
    void r_Notify();
    void isOpenImageTooltip_Notify();
    void disableSpecifyTools_Notify();

private:
    Theme();
    void loadThemeFiles_();
    void fillTables_(const Configuration* theme);
    void readTooltipSetting_();

    QList<Configuration*> themes;
    QHash<QString, Configuration*> themeTable;
    QString currentTheme;
    QHash<QString, QColor> colors;
    QHash<QString, float> sizes;
    QHash<QString, QString> fontFamilies;
    QHash<QString, float> fontPixels;
    bool isOpenImageTooltip = false;
    QString objectNameText;
    bool zero = false;
    QString nullText;
};
