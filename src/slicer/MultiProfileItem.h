#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

// One rule of multi-profile slicing: the profile used up to a height, up to
// a layer area, or for named models.
struct MultiProfileItem
{
    float endArea = 0.0f;
    QString profileName;
    float endHeight = 0.0f;
    QColor profileColor;
    // Model mode: 0 the models and their supports, 1 the models only, 2 their supports only.
    int typeIndex = 0;
    QStringList modelName;
};
