#pragma once

// What a support part looks like, to compare a group before and after an
// edit: type, end points and radii of every part, in list order.

#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QVector3D>

#include <cmath>

#include "support/SupportGroup.h"
#include "support/SupportPart.h"

namespace PartSnapshot {

inline bool close(float a, float b, float within = 1e-4f)
{
    return std::fabs(a - b) <= within;
}

inline bool close(const QVector3D& a, const QVector3D& b, float within = 1e-4f)
{
    return close(a.x(), b.x(), within) && close(a.y(), b.y(), within) && close(a.z(), b.z(), within);
}

inline QString describe(const SupportPart* part)
{
    return QStringLiteral("%1 (%2 %3 %4)->(%5 %6 %7) r %8 %9 d %10 %11")
        .arg(part->type)
        .arg(double(part->start.x()), 0, 'f', 4)
        .arg(double(part->start.y()), 0, 'f', 4)
        .arg(double(part->start.z()), 0, 'f', 4)
        .arg(double(part->end.x()), 0, 'f', 4)
        .arg(double(part->end.y()), 0, 'f', 4)
        .arg(double(part->end.z()), 0, 'f', 4)
        .arg(double(part->sizeStart), 0, 'f', 4)
        .arg(double(part->sizeEnd), 0, 'f', 4)
        .arg(double(part->touchDepthStart), 0, 'f', 4)
        .arg(double(part->touchDepthEnd), 0, 'f', 4);
}

// Sorted, so that parts put back at the end of the list compare equal.
inline QStringList of(SupportGroup* group)
{
    QStringList lines;
    QMutexLocker lock(&group->mutex);
    for (const SupportPart* part : group->parts)
        lines << describe(part);
    lines.sort();
    return lines;
}

} // namespace PartSnapshot
