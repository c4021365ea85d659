#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QVector2D>
#include <QVector3D>

#include <vector>

// A set of debug drawing commands with the 2D paths they name, as the
// developer's debug list shows and the view draws them. One command holds
// one or more items joined by ",": "S2 n" (stored path n), "P x y z" (a
// point), "L x0 y0 z0 x1 y1 z1" (a segment) and "F" with nine numbers (a
// triangle).
class SectionDebugDump
{
public:
    // Stores the paths and adds one command naming each of them; returns
    // the number of the first one stored.
    int addPaths(const QList<const QVector<QVector2D>*>& paths);
    // Appends to the last command (after a ",") when asked and one exists,
    // else adds a new one.
    void addCommand(const QString& text, bool appendToLast);

    static QString pathItem(int number);
    static QString pointItem(float x, float y);
    static QString lineItem(const QVector3D& a, const QVector3D& b);
    static QString triangleItem(const QVector3D& a, const QVector3D& b, const QVector3D& c);

    std::vector<std::vector<QVector2D>> paths;
    QStringList commands;
};
