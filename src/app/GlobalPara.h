#pragma once

#include <QObject>

#include "settings/GlobalParaPort.h"

// Program-wide settings shown to QML as typed properties. Each property
// mirrors one key of the global settings; the values the lower layers read
// live in GlobalParaPort.
class GlobalPara : public GlobalParaPort
{
    Q_OBJECT
    Q_PROPERTY(float editBrushSize READ getEditBrushSize WRITE setEditBrushSize NOTIFY editBrushSize_Notify)
    Q_PROPERTY(float editBrushHeight READ getEditBrushHeight WRITE setEditBrushHeight NOTIFY editBrushHeight_Notify)
    Q_PROPERTY(bool editBrushPop READ getEditBrushPop WRITE setEditBrushPop NOTIFY editBrushPop_Notify)
    Q_PROPERTY(float supportHiddenAngle READ getSupportHiddenAngle WRITE setSupportHiddenAngle
                   NOTIFY supportHiddenAngle_Notify)
public:
    static GlobalPara* getInstance();

    void setEditBrushSize(float value);
    void setEditBrushHeight(float value);
    void setEditBrushPop(bool value);
    void setSupportHiddenAngle(float value);

public slots:
    // Re-reads the persisted properties from the global settings.
    void updateUI();

signals:
    void editBrushSize_Notify();
    void editBrushHeight_Notify();
    void editBrushPop_Notify();
    void supportHiddenAngle_Notify();

private:
    GlobalPara();

    void store_(const char* key, float value);
};
