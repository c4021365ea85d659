/*
 * Formats drawing items as text and collects them into commands. The static methods each turn one
 * item into a string, while addPaths and addCommand place strings in the list. A path item names
 * its path by index in paths, so stored paths must keep their places.
 */
#include "geometry/SectionDebugDump.h"

int SectionDebugDump::addPaths(const QList<const QVector<QVector2D>*>& added)
{
    const int first = int(paths.size());
    QStringList items;
    for (const QVector<QVector2D>* path : added) {
        // The number is read before the path is stored, so it is the path's own index: with 3
        // paths held, adding two gives "S2 3,S2 4" and returns 3.
        items.append(pathItem(int(paths.size())));
        paths.emplace_back(path->begin(), path->end());
    }
    commands.append(items.join(','));
    return first;
}

void SectionDebugDump::addCommand(const QString& text, bool appendToLast)
{
    if (appendToLast && !commands.isEmpty())
        commands.last() += ',' + text;
    else
        commands.append(text);
}

QString SectionDebugDump::pathItem(int number)
{
    return QStringLiteral("S2 %1").arg(number);
}

// Points of a section lie in its plane: z is written as the integer 0.
QString SectionDebugDump::pointItem(float x, float y)
{
    return QStringLiteral("P %1 %2 %3").arg(double(x)).arg(double(y)).arg(0);
}

QString SectionDebugDump::lineItem(const QVector3D& a, const QVector3D& b)
{
    return QStringLiteral("L %1 %2 %3 %4 %5 %6")
        .arg(double(a.x()))
        .arg(double(a.y()))
        .arg(double(a.z()))
        .arg(double(b.x()))
        .arg(double(b.y()))
        .arg(double(b.z()));
}

QString SectionDebugDump::triangleItem(const QVector3D& a, const QVector3D& b, const QVector3D& c)
{
    return QStringLiteral("F %1 %2 %3 %4 %5 %6 %7 %8 %9")
        .arg(double(a.x()))
        .arg(double(a.y()))
        .arg(double(a.z()))
        .arg(double(b.x()))
        .arg(double(b.y()))
        .arg(double(b.z()))
        .arg(double(c.x()))
        .arg(double(c.y()))
        .arg(double(c.z()));
}
