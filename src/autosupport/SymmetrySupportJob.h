#pragma once

#include <QVector2D>
#include <QVector3D>
#include <QVector>

#include <vector>

#include "jobs/OneShotJob.h"

class Model;
class SymmetrySupportOp;

// The mirror-line search of SymmetrySupportOp on the worker thread. The
// model's outline is the convex hull of the vertices that border the outside
// on a 1 mm grid; a line passes when the hull maps onto itself (nearly every
// vertex within 0.05 of the mirrored hull) and the model's bottom reaches
// equally far on both sides.
class SymmetrySupportJob : public OneShotJob
{
    Q_OBJECT
public:
    SymmetrySupportJob(SymmetrySupportOp* op, Model* model);

    void exec() override;

    void runAuto();
    void runByHand(const QVector2D& p1, const QVector2D& p2);

    void buildOutline();
    void buildEdgeList();
    bool isMirrorSymmetric(const QVector2D& p, const QVector2D& d) const;
    bool collectCandidateLines(bool byHand, const QVector2D& g = QVector2D());
    void fitSegmentToModel(QVector2D& p, QVector2D& d) const;
    bool checkBottomSymmetry(const QVector2D& p, const QVector2D& v) const;
    bool searchAcrossHandLine();

    struct HullEdge
    {
        int first;
        double squaredLength;
    };

    SymmetrySupportOp* op;
    Model* model;
    float plateDiagonal = 0.0f;
    std::vector<QVector2D> candidatePoints;
    std::vector<QVector2D> candidateDirections;
    std::vector<QVector3D> outline3D;
    std::vector<QVector2D> outline;
    QVector2D handStart, handEnd;
    QVector2D resultPoint, resultDirection;
    std::vector<HullEdge> edges;
    std::vector<QVector2D> bottomPoints;
    // The lines found: start and vector of each segment.
    QVector<QVector2D> foundPoints;
    QVector<QVector2D> foundVectors;

protected:
    void applyOutcome() override;

private:
    bool passes_(bool byHand, const QVector2D& g, const QVector2D& m, const QVector2D& d);
    void sampleAlongHull_(int edge, const QVector2D& x, bool snap, std::vector<QVector2D>& list) const;
    bool appendSamplesToward_(const QVector2D& from, const QVector2D& to, QVector2D& side, int limit,
                              std::vector<QVector2D>& list) const;
    size_t next_(size_t i) const { return i + 1 == outline.size() ? 0 : i + 1; }
    size_t prev_(size_t i) const { return i == 0 ? outline.size() - 1 : i - 1; }
};
