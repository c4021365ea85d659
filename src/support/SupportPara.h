#pragma once

#include <QObject>

#include "core/SupportParaPort.h"

// The parameters of support structures, mirrored from the current printer's
// configuration. One process-wide object, created on first use.
class SupportPara : public QObject, public SupportParaPort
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

    double densityPercent() const override { return supportDensity; }
    double tipUpDiameter() const override { return supportTipUpDiameter; }
    double middleDiameter() const override { return supportMiddleDiameter; }

private:
    SupportPara() = default;
};
