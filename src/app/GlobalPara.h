#pragma once

#include <QObject>

// Program-wide settings shown to QML as typed properties. Each property
// mirrors one key of the global settings.
class GlobalPara : public QObject
{
    Q_OBJECT
    Q_PROPERTY(float editBrushSize READ getEditBrushSize WRITE setEditBrushSize NOTIFY editBrushSize_Notify)
    Q_PROPERTY(float editBrushHeight READ getEditBrushHeight WRITE setEditBrushHeight NOTIFY editBrushHeight_Notify)
    Q_PROPERTY(bool editBrushPop READ getEditBrushPop WRITE setEditBrushPop NOTIFY editBrushPop_Notify)
    Q_PROPERTY(float supportHiddenAngle READ getSupportHiddenAngle WRITE setSupportHiddenAngle
                   NOTIFY supportHiddenAngle_Notify)
public:
    static GlobalPara* getInstance();

    float getEditBrushSize() const { return editBrushSize; }
    void setEditBrushSize(float value);
    float getEditBrushHeight() const { return editBrushHeight; }
    void setEditBrushHeight(float value);
    bool getEditBrushPop() const { return editBrushPop; }
    void setEditBrushPop(bool value);
    float getSupportHiddenAngle() const { return supportHiddenAngle; }
    void setSupportHiddenAngle(float value);

    // The project changed since the last automatic backup.
    bool projectModified = false;

public slots:
    // Re-reads the persisted properties from the global settings.
    void updateUI();

signals:
    void graphicsQuality_Notify();
    void retranslateSig();
    void editBrushSize_Notify();
    void editBrushHeight_Notify();
    void editBrushPop_Notify();
    void supportHiddenAngle_Notify();

private:
    GlobalPara();

    void store_(const char* key, float value);

    float editBrushSize = 10;
    float editBrushHeight = 10;
    bool editBrushPop = false;
    float supportHiddenAngle = 10;
};
