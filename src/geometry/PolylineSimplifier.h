#pragma once

#include <QVector2D>

#include <vector>

// Smooths polylines traced from raster outlines: short stair steps are
// straightened first, then every run of gently turning segments becomes a
// sampled Bezier curve while sharper corners stay vertices.
class PolylineSimplifier
{
public:
    PolylineSimplifier();

    // Short-segment limit t; curves are sampled every 0.3 t.
    void setTolerance(float t);
    // Keeps the first and the last point.
    void simplifyOpen(const std::vector<QVector2D>& in, std::vector<QVector2D>& out);
    // The last point connects to the first; the output repeats its first
    // point at the end.
    void simplifyClosed(const std::vector<QVector2D>& in, std::vector<QVector2D>& out);

    float shortLimit() const { return shortLimit_; }
    float spacing() const { return spacing_; }

private:
    struct Segment
    {
        QVector2D start;
        QVector2D end;
        QVector2D u;
        float length;
        bool isShort;
    };

    void simplify_(const std::vector<QVector2D>& in, std::vector<QVector2D>& out);
    void buildSegments_(const std::vector<QVector2D>& in);
    void measureSegments_();
    void straightenSteps_();
    void smoothOpen_();
    void smoothClosed_();
    int groupEnd_(int g, int step, int terminal) const;
    void emitCurve_(int g, int e, int step);
    void emitBezier_(const std::vector<QVector2D>& controls, int samples);
    int wrap_(int i) const;
    QVector2D vertexAfter_(int k, int step) const;

    float shortLimit_;
    float spacing_;
    float cornerCosine_;
    bool closed_ = false;
    std::vector<Segment> segments_;
    std::vector<QVector2D> output_;
    std::vector<QVector2D> controls_;
    std::vector<QVector2D> scratch_;
};
