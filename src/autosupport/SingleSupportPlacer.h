#pragma once

#include <QVector3D>

#include "support/ModelContact.h"

class AddSupportCtx;
class SupportPart;

// One support for one model point: a click in support mode, or an extra
// support beside a tall pillar after an automatic run. Tries a fixed series
// of forms, from a support hung between two pillars to a small pillar on
// the model below, and builds the first that fits. Every piece of a form is
// tested before its first part is added, so a form that does not fit leaves
// nothing behind.
class SingleSupportPlacer
{
public:
    explicit SingleSupportPlacer(AddSupportCtx* context);

    // True when a support was built (a click also after its last attempt,
    // whatever came of it).
    bool place(const QVector3D& point, const QVector3D& normal, bool interactive, bool force, bool treeContinuation);
    // The same over a platform level the caller read (a job reads it where
    // the GUI thread cannot move the model meanwhile).
    bool place(const QVector3D& point, const QVector3D& normal, bool interactive, bool force, bool treeContinuation,
               float platformLevel);

    // The direction of the same heading on the cone of half-angle angle
    // (degrees) around straight down, when dir lies outside it.
    static QVector3D limitDirToAngle(const QVector3D& dir, double angle);

    bool placeBridge(const QVector3D& p, const QVector3D& n);
    SupportPart* placeToBase(const QVector3D& p, const QVector3D& n);
    bool placeShort(const QVector3D& p, SupportPart*& pillar);
    // 0 built, 1 no model surface below, 2 no room.
    int placeOnModel(const QVector3D& p, const QVector3D& n);
    void placeSmallPillar(const QVector3D& p, const QVector3D& n);
    void braceToNeighbour(const QVector3D& top, const QVector3D& bottom, SupportPart* pillar, bool strict);
    void addCrossBraces(const QVector3D& top, const QVector3D& bottom, const QVector3D& nTop, const QVector3D& nBottom,
                        bool strict);

private:
    bool tipHits_(const QVector3D& c, const QVector3D& t) const;
    // The contact side of a tip along d sinking depth into the model; with
    // the touch-tip shape the tip ball's ends too.
    QVector3D contactSide_(const QVector3D& p, const QVector3D& d, float depth, bool withBall, QVector3D& inner,
                           QVector3D& outer) const;
    void addJoint_(const QVector3D& q) const;
    // The pillar from k0 down to the plate.
    SupportPart* columnDown_(const QVector3D& k0);

    AddSupportCtx* ctx;
    ModelContact contact;
    bool treeContinuation = false;
};
