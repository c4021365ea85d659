#pragma once

#include <QObject>

// The parameters of support structures, mirrored from the current printer's
// configuration. One process-wide object, created on first use.
class SupportPara : public QObject
{
    Q_OBJECT
public:
    static SupportPara* getInstance();

    // Automatic-support density in percent.
    double supportDensity = 0.0;
    // Tip diameter at its upper end and pillar diameter (mm) of the active
    // weight preset.
    double supportTipUpDiameter = 0.0;
    double supportMiddleDiameter = 0.0;
    // Height of a model's lowest point above the platform in support mode.
    double zLiftHeightInSupportMode = 0.0;

private:
    SupportPara() = default;
};
