#pragma once

#include "core/Box2f.h"
#include "slicer/SectionContourTracer.h"
#include "slicer/SlicerElement.h"

#include <QVector2D>
#include <QVector3D>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class LayerWallThickness;
class MeshElement;
class PlateRectangleClip;
class PolygonOffsetter;
class SectionGraph;
struct SliceContour;
struct SliceLayer;

// Cuts the elements of a slicing run at one height into the closed contours
// of a layer: each crossing triangle's section is traced into contours, the
// edge compensation of the element's profile is applied, and in the
// statistics pass the contours are measured on the drawable plate. It is
// handed everything it reads (the elements, the layer, the plate) and gives
// the layer's contours back; what it keeps between layers is scratch, which
// is why each slicing worker has one.
class LayerSectionCutter
{
public:
    using Path = std::vector<QVector2D>;
    using PathList = std::vector<Path>;
    // The drawable part of the plate, as a rectangle; none when no plate
    // is known, and then nothing is clipped.
    using Plate = std::optional<Box2f>;

    static constexpr int intScale = SectionContourTracer::intScale;

    // The layer one cut is for.
    struct Layer
    {
        float z = 0.0f;
        // Counts the bottom layers of the edge compensation.
        int index = 0;
        // Gives the volume of the measured areas.
        float thickness = 0.0f;
        // The statistics pass: areas, volumes and wall thickness measured.
        bool measure = false;
        Plate plate;
    };

    // One closed contour of the layer, with the element it was cut from.
    struct Contour
    {
        int element = 0;
        int kind = SlicerElement::model;
        int32_t number = 0;
        bool outer = true;
        Path points;
        // The raster group the layer files it under: a model's element
        // index, -1 for supports, -2 for every other kind.
        int32_t marker() const;
    };

    // What the statistics pass measured of one element that was cut.
    struct Figures
    {
        int element = 0;
        int kind = SlicerElement::model;
        // Area (mm²) and volume (mm³) on the plate; none for supports.
        float area = 0.0f;
        double volume = 0.0;
        // The models' wall thickness; 0 otherwise.
        float wallThickness = 0.0f;
    };

    // Every contour in the order of its element, then of its trace.
    struct Section
    {
        std::vector<Contour> contours;
        std::vector<Figures> figures;
    };

    LayerSectionCutter();
    ~LayerSectionCutter();
    LayerSectionCutter(const LayerSectionCutter&) = delete;
    LayerSectionCutter& operator=(const LayerSectionCutter&) = delete;

    Section cut(const std::vector<SlicerElement>& elements, const Layer& layer);
    // Measures the models' walls in the statistics pass; set up for the run.
    LayerWallThickness& wallThickness() { return *wallThickness_; }
    const LayerWallThickness& wallThickness() const { return *wallThickness_; }
    // Gives the scratch back on the calling thread.
    void releaseScratch();

    // --- the steps of a cut -------------------------------------------------
    // The points where the triangle's edges meet height h, appended to out:
    // a vertex at h once for each edge ending in it, a flat edge at h by
    // both of its ends.
    static void sectionTriangle(const QVector3D& a, const QVector3D& b, const QVector3D& c, float h, Path& out);
    static void sectionEdge(const QVector3D& lower, const QVector3D& upper, float h, Path& out);
    // x and y scaled about the centre's x and y; a factor of -1 mirrors.
    static void scalePointsAbout(QVector3D* points, int count, const QVector3D& centre, float sx, float sy);
    // The contour offset outwards by `value` (an outer contour) or into the
    // hole (a hole, given and returned clockwise), in 1/500 mm steps.
    static void compensateContour(const Path& contour, bool isOuter, PathList& outContours, float value);

    // --- the plate ----------------------------------------------------------
    // The part of a contour on the plate. A contour inside is copied and
    // false returned; otherwise out gets the closed pieces (holes stay
    // clockwise) and true is returned.
    bool clipContourToPlatform(const Plate& plate, bool outer, const Path& path, PathList& out);
    // The part of segment PQ inside the rectangle, bounds included; false
    // when nothing (or only a touched corner) remains.
    static bool clipSegmentToRect(double xmin, double xmax, double ymin, double ymax, const QVector2D& p,
                                  const QVector2D& q, QVector2D* outA, QVector2D* outB);

    // --- layer records ------------------------------------------------------
    // The layer's support outlines (raster group -1) and second-set
    // outlines (group -2, each with its value), outer where their area is
    // positive, and its extra data as given.
    static void setLayerData(SliceLayer& layer, const PathList& supports, const PathList& secondSet,
                             const std::vector<int32_t>& values, const std::vector<int32_t>& extra);
    // The outer contours, each followed by the holes directly inside it.
    static void groupContoursForExport(const std::vector<SliceContour*>& contours,
                                       std::vector<std::vector<const SliceContour*>>& groups);

private:
    void cutElement_(const SlicerElement& element, int elementIndex, const Layer& layer, Section& out);
    // The element's section as traced contours, with their nesting numbers.
    void traceElement_(const SlicerElement& element, float z, PathList& traced);
    // Moves out of `traced` the contours it keeps as they are.
    void compensateLayer_(const SlicerElement& element, int layerIndex, PathList& traced, PathList& finals,
                          std::vector<bool>& outerFlags, std::vector<int32_t>& finalNumbers,
                          std::vector<double>& areas) const;
    // The area of a closed contour that lies on the plate; wholeArea is
    // the contour's own.
    double areaOnPlate_(const Plate& plate, bool outer, const Path& contour, double wholeArea);
    // The part of a contour off the plate that lies on it, into the
    // offsetter's results (a hole turned counter-clockwise for it); false,
    // with nothing run, for a contour clear of the plate.
    bool intersectWithPlatform_(const Box2f& plate, bool outer, const Path& path);
    static bool liesOnPlatform_(const Plate& plate, const Path& path);
    static QVector2D interpolateAt_(const QVector3D& p, const QVector3D& q, float h);

    // Booleans of the compensation and of the clip, in 1/500 mm.
    std::unique_ptr<PolygonOffsetter> offsetter_;
    std::unique_ptr<PlateRectangleClip> plateClip_;
    std::unique_ptr<SectionGraph> sectionGraph_;
    SectionContourTracer tracer_;
    std::unique_ptr<LayerWallThickness> wallThickness_;
    // Scratch of the cut, kept from layer to layer for its memory.
    std::vector<const MeshElement*> meshParts_;
    std::vector<int32_t> tracedNumbers_;
};
