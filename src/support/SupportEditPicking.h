#pragma once

#include <QList>
#include <QVector>
#include <QVector3D>

#include <vector>

class SupportGroup;
class SupportPart;

// Small shared pieces of the edit-state pickers: the point tests of the
// connection rules and what every completed pick does.
namespace SupportEditPicking {

// Every coordinate differs by at most t; the x-y form ignores z.
bool within(const QVector3D& a, const QVector3D& b, double t);
bool withinXY(const QVector3D& a, const QVector3D& b, double t);
double manhattanXY(const QVector3D& a, const QVector3D& b);
QVector3D centreOf(const SupportPart* part);
// Degrees between the axis from end to start and straight up (0 to 90:
// a downward axis counts as level).
float tiltFromVertical(const QVector3D& start, const QVector3D& end);

void appendHighlighted(QVector<SupportPart*>& chain, SupportPart* part);
// The last joint centred within t of p.
SupportPart* jointAt(const QList<SupportPart*>& parts, const QVector3D& p, double t);
// The first vertical pillar (|dx| + |dy| < 0.01) whose end lies within 0.01
// of p.
SupportPart* verticalPillarEndingAt(const QList<SupportPart*>& parts, const QVector3D& p);
// Highlights the first part of the type at or after index first.
void highlightFirstOfType(const QVector<SupportPart*>& chain, int first, int type);
// The highest level more than 0.01 away from height; height when none is.
float highestLevelApartFrom(const std::vector<float>& levels, float height);

// The platform's height in the group's frame.
float platformHeight(const SupportGroup* group);
// The hover point in the group's frame (less the model position and, on z,
// the support lift).
QVector3D hoverPointInModelFrame(const SupportGroup* group);
// A world point of the group's frame: plus the model position and lift.
QVector3D toWorld(const SupportGroup* group, const QVector3D& p);

// A completed pick: the editor's edit kind and a redraw.
void finishPick(int kind);

} // namespace SupportEditPicking
