#pragma once

#include <QObject>
#include <QString>

// The program-wide settings that the layers below the window read, with the
// signals they listen to. The settings facade (GlobalPara) derives from it and
// is installed at start-up; until then the defaults below hold.
class GlobalParaPort : public QObject
{
    Q_OBJECT
public:
    static GlobalParaPort* instance();
    static void install(GlobalParaPort* port);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(GlobalParaPort* (*maker)());

    ~GlobalParaPort() override;

    float getEditBrushSize() const { return editBrushSize; }
    float getEditBrushHeight() const { return editBrushHeight; }
    bool getEditBrushPop() const { return editBrushPop; }
    float getSupportHiddenAngle() const { return supportHiddenAngle; }
    // In support mode the view turns about the current model.
    bool getEnableSupportModelCenter() const { return bEnableSupportModelCenter; }

    // Settings the 3D view reads. The facade's own getters of these names
    // take over once it is installed; until then the defaults of the
    // settings hold (the language is the stored one).
    virtual bool getDigHoleConsecutive() const { return true; }
    virtual bool getHideMidAndBottomSupportFlag() const { return false; }
    virtual QString getLanguageName() const;

    // The project changed since the last automatic backup.
    bool projectModified = false;

signals:
    void graphicsQuality_Notify();
    void retranslateSig();

protected:
    float editBrushSize = 10;
    float editBrushHeight = 10;
    bool editBrushPop = false;
    float supportHiddenAngle = 10;
    bool bEnableSupportModelCenter = false;
};
