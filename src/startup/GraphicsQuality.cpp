#include "startup/GraphicsQuality.h"

#include "settings/ConfigSet.h"

#include <QSurfaceFormat>

int GraphicsQuality::sampleCount(ConfigSet* settings)
{
    const QString key = QStringLiteral("graphicsQuality");
    int samples = settings->getGlobalConfParaS(key, QStringLiteral("-1")).toInt();
    if (samples < 1 || samples > 4) {
        samples = settings->getDefaultGlobalConfParaS(key, QString()).toInt();
        settings->setGlobalConfParaS(key, QString::number(samples));
    }
    return samples;
}

void GraphicsQuality::applyToDefaultFormat(int samples)
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setSamples(samples);
    QSurfaceFormat::setDefaultFormat(format);
}
