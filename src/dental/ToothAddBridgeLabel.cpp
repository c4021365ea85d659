#include "dental/ToothAddBridgeLabel.h"

#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>

#include <polyclipping/clipper.hpp>

#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/printerHelper.h"
#include "dental/DentalLog.h"
#include "geometry/BoardBuilder.h"
#include "geometry/GridCoordinate.h"
#include "io/PictureItem.h"
#include "picture/FontGlyphPath.h"

namespace {

// Vertices this close above the lowest level (mm) belong to the bottom rim.
constexpr float rimBand = 0.2f;
constexpr double glyphFlatteningPixels = 100.0;
// Glyph contours are merged on an integer grid this fine (per pixel of the
// flattening size).
constexpr double glyphUnitsPerPixel = 1000.0;

float crossZ(const QVector2D& a, const QVector2D& b)
{
    return a.x() * b.y() - a.y() * b.x();
}

// Angles ordered from +X: first the upper half (y > 0) by increasing angle,
// then the lower half by increasing x, so +X itself comes last.
bool directionBefore(const QVector2D& a, const QVector2D& b)
{
    const bool upperA = a.y() > 0, upperB = b.y() > 0;
    if (upperA != upperB)
        return upperA;
    if (upperA)
        return a.x() > b.x();
    return a.x() < b.x();
}

// The board's flat faces come from its triangulation grid (1/200 mm) and
// its walls from the outline as given: points on the grid, of a value the
// grid maps back onto itself, make both meet and the tag closed.
constexpr double boardGridScale = 200.0;

float onBoardGrid(float c)
{
    constexpr double scale = boardGridScale;
    const long nearest = std::lround(double(c) * scale);
    // About half the grid values survive the float round trip; the nearest
    // one that does is at most a few hundredths of a millimetre away.
    for (int i = 0; i < 41; ++i) {
        const long n = nearest + ((i & 1) ? (i + 1) / 2 : -(i / 2));
        const float x = float(double(n) / scale);
        int back = 0;
        if (GridCoordinate::toGrid(double(x), scale, back) && back == n)
            return x;
    }
    return c;
}

// Scales every point about the origin so that the groups' extent in x is at
// most width; the groups are centred on the origin. Returns the factor.
float shrinkToWidth(std::vector<std::vector<std::vector<QVector2D>>>& groups, float width)
{
    float x0 = 1e30f, x1 = -1e30f;
    for (const auto& group : groups)
        for (const auto& polygon : group)
            for (const QVector2D& p : polygon)
                x0 = std::min(x0, p.x()), x1 = std::max(x1, p.x());
    const float extent = 2 * std::max(std::abs(x0), std::abs(x1));
    if (!(x0 <= x1) || !(extent > width) || !(width > 0))
        return 1.0f;
    const float s = width / extent;
    for (auto& group : groups)
        for (auto& polygon : group)
            for (QVector2D& p : polygon)
                p *= s;
    return s;
}

// Joined scripts and some fonts overlap their glyphs' contours, while the
// board's walls follow every contour as given: the filled area is taken as
// one set of simple contours that neither cross nor touch.
ClipperLib::Paths mergedGlyphContours(const ClipperLib::Paths& contours)
{
    ClipperLib::Clipper clipper;
    clipper.AddPaths(contours, ClipperLib::ptSubject, true);
    clipper.StrictlySimple(true);
    ClipperLib::Paths merged;
    clipper.Execute(ClipperLib::ctUnion, merged, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    ClipperLib::CleanPolygons(merged);
    return merged;
}

void snapToBoardGrid(std::vector<QVector2D>& polygon)
{
    std::vector<QVector2D> out;
    for (const QVector2D& p : polygon) {
        const QVector2D q(onBoardGrid(p.x()), onBoardGrid(p.y()));
        if (out.empty() || out.back() != q)
            out.push_back(q);
    }
    while (out.size() > 1 && out.front() == out.back())
        out.pop_back();
    // Snapping folds strokes thinner than a grid step into spikes that run
    // out and back along one line: walls of no width, which leave the board
    // open. Only points are dropped, so the rest stay on the grid.
    ClipperLib::Path onGrid;
    onGrid.reserve(out.size());
    for (const QVector2D& p : out)
        onGrid.emplace_back(ClipperLib::cInt(std::lround(double(p.x()) * boardGridScale)),
                            ClipperLib::cInt(std::lround(double(p.y()) * boardGridScale)));
    ClipperLib::CleanPolygon(onGrid);
    polygon.clear();
    for (const ClipperLib::IntPoint& p : onGrid)
        polygon.emplace_back(float(double(p.X) / boardGridScale), float(double(p.Y) / boardGridScale));
}

} // namespace

ToothAddBridgeLabel::ToothAddBridgeLabel() : boardBuilder(new BoardBuilder()) {}

ToothAddBridgeLabel::~ToothAddBridgeLabel()
{
    reset();
}

void ToothAddBridgeLabel::reset()
{
    rimPoints.clear();
    plateOutline.clear();
    textGroups.clear();
    textOutlines.clear();
    glyphOutlines.clear();
    glyphsGiven = false;
    labelTriangles.clear();
    labelDir = QVector2D(0, -1);
}

void ToothAddBridgeLabel::collectBottomRimPoints()
{
    const QVector3D position = model->_m_position;
    centre = QVector2D((model->_m_boxMin.x() + model->_m_boxMax.x()) / 2 + position.x(),
                       (model->_m_boxMin.y() + model->_m_boxMax.y()) / 2 + position.y());
    bottomZ = model->_m_boxMin.z();
    MeshIterator it(&model->_m_mesh);
    QVector3D corners[3];
    while (it.nextLiveTriangle(corners))
        for (const QVector3D& v : corners)
            if (v.z() < bottomZ + rimBand) {
                const QVector2D p(v.x() + position.x(), v.y() + position.y());
                rimPoints.push_back({p, (p - centre).normalized()});
            }
    std::stable_sort(rimPoints.begin(), rimPoints.end(),
                     [](const RimPoint& a, const RimPoint& b) { return directionBefore(a.dir, b.dir); });
}

void ToothAddBridgeLabel::findLabelDirection()
{
    if (rimPoints.empty()) {
        qCWarning(dentalLog) << "ERROR ToothAddBridgeLabel 0.";
        return;
    }
    const size_t n = rimPoints.size();
    if (n == 1) {
        labelDir = rimPoints[0].dir;
        return;
    }
    size_t widest = 0;
    float smallest = 2.0f;
    for (size_t i = 0; i < n; ++i) {
        const float d = QVector2D::dotProduct(rimPoints[i].dir, rimPoints[(i + 1) % n].dir);
        if (d < smallest)
            smallest = d, widest = i;
    }
    const QVector2D sum = rimPoints[widest].dir + rimPoints[(widest + 1) % n].dir;
    // Two opposite neighbours leave no middle: the first one's normal then.
    labelDir = sum.lengthSquared() > 1e-12f ? sum.normalized()
                                             : QVector2D(-rimPoints[widest].dir.y(), rimPoints[widest].dir.x());
}

std::vector<std::vector<QVector2D>> ToothAddBridgeLabel::buildTextOutlines(const QString& value)
{
    FontGlyphPath* glyphs = FontGlyphPath::getInstance();
    QList<PictureItem*> items;
    // The text tools' own size, so that their style stays as it is.
    const int size = std::max(glyphs->getPixelSize(), 1);
    glyphs->drawText(value, items, QPointF(0, 0), size);
    qDeleteAll(items);
    // Curves are flattened as if drawn 100 pixels high; the label scales
    // the text to its plate anyway.
    const double flatten = glyphFlatteningPixels / double(size);
    ClipperLib::Paths contours;
    for (const QPolygonF& polygon : glyphs->outline.toSubpathPolygons(QTransform::fromScale(flatten, flatten))) {
        ClipperLib::Path contour;
        contour.reserve(size_t(polygon.size()));
        for (const QPointF& p : polygon)
            contour.emplace_back(ClipperLib::cInt(std::llround(p.x() * glyphUnitsPerPixel)),
                                 ClipperLib::cInt(std::llround(p.y() * glyphUnitsPerPixel)));
        contours.push_back(std::move(contour));
    }
    std::vector<std::vector<QVector2D>> polygons;
    for (const ClipperLib::Path& contour : mergedGlyphContours(contours)) {
        std::vector<QVector2D> polygon;
        polygon.reserve(contour.size());
        for (const ClipperLib::IntPoint& p : contour)
            polygon.emplace_back(float(double(p.X) / glyphUnitsPerPixel), float(double(p.Y) / glyphUnitsPerPixel));
        if (polygon.size() >= 3)
            polygons.push_back(std::move(polygon));
    }
    return polygons;
}

bool ToothAddBridgeLabel::buildLabelOutlines()
{
    const float w = plateWidth, h = plateHeight;
    plateOutline = {{-w / 2, h / 2}, {-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}};
    textGroups.push_back(glyphsGiven ? glyphOutlines : buildTextOutlines(text));
    std::vector<float> widths;
    for (auto& group : textGroups) {
        float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
        for (const auto& polygon : group)
            for (const QVector2D& p : polygon)
                x0 = std::min(x0, p.x()), x1 = std::max(x1, p.x()), y0 = std::min(y0, p.y()), y1 = std::max(y1, p.y());
        if (x0 > x1) {
            widths.push_back(0.0f);
            continue;
        }
        const float s = y1 > y0 ? (0.3f * plateHeight) / (y1 - y0) : 1.0f;
        for (auto& polygon : group)
            for (QVector2D& p : polygon) {
                p.setY((y0 + y1) - p.y());
                p -= QVector2D((x0 + x1) / 2, (y0 + y1) / 2);
                p *= s;
            }
        widths.push_back((x1 - x0) * s);
    }
    if (textGroups.size() > 1)
        placeGroupsSideBySide_(widths);
    // The text is as tall as it is meant to be while it fits; a longer one is
    // made smaller to keep the ends of the plate as wide as its sides, since
    // an engraving past the plate's edge would cut its walls open.
    const float textHeight = 0.3f * plateHeight;
    const float room = plateWidth - (plateHeight - textHeight);
    return textHeight * shrinkToWidth(textGroups, room) >= minTextHeight;
}

void ToothAddBridgeLabel::placeGroupsSideBySide_(const std::vector<float>& widths)
{
    float mean = 0;
    for (float width : widths)
        mean += width;
    const float gap = 0.1f * mean / float(widths.size());
    std::vector<float> at{0.0f};
    for (size_t k = 1; k < textGroups.size(); ++k)
        at.push_back(at[k - 1] + widths[k - 1] / 2 + gap + widths[k] / 2);
    const float back = (at.back() - widths.front() / 2 + widths.back() / 2) / 2;
    for (size_t k = 0; k < textGroups.size(); ++k)
        for (auto& polygon : textGroups[k])
            for (QVector2D& p : polygon)
                p += QVector2D(at[k] - back, 0);
}

void ToothAddBridgeLabel::placeLabelOutlines()
{
    textOutlines.clear();
    for (const auto& group : textGroups)
        textOutlines.insert(textOutlines.end(), group.begin(), group.end());
    const QVector2D down(0, -1);
    const double cosine = std::clamp(double(QVector2D::dotProduct(down, labelDir)), -1.0, 1.0);
    const float a = float(crossZ(down, labelDir) > 0 ? std::acos(cosine) : -std::acos(cosine));
    const QVector2D move = centre - model->_m_position.toVector2D();
    for (QVector2D& p : plateOutline)
        p = printerHelper::rotate2f(p, a) + move;
    for (auto& polygon : textOutlines)
        for (QVector2D& p : polygon)
            p = printerHelper::rotate2f(p, a) + move;
    snapToBoardGrid(plateOutline);
    for (auto& polygon : textOutlines)
        snapToBoardGrid(polygon);
    textOutlines.erase(std::remove_if(textOutlines.begin(), textOutlines.end(),
                                      [](const std::vector<QVector2D>& p) { return p.size() < 3; }),
                       textOutlines.end());
}

void ToothAddBridgeLabel::buildLabelMesh()
{
    boardBuilder->buildLabelBoard(plateOutline, plateThickness, textOutlines, textDepth, false, false);
    labelTriangles.clear();
    for (const BoardTriangle& t : boardBuilder->triangles) {
        Triangle copy;
        for (int k = 0; k < 3; ++k)
            copy.corners[k] = t.corners[k] + QVector3D(0, 0, bottomZ);
        copy.normal = t.normal;
        labelTriangles.push_back(copy);
    }
}

void ToothAddBridgeLabel::appendToModel()
{
    ElementMesh& mesh = model->_m_mesh;
    mesh.switchToNewElement();
    mesh.backupToSimpleVertex(&model->_m_bridgeLabelBackups);
    const QVector3D lift(0, 0, zOffset);
    for (const Triangle& t : labelTriangles)
        mesh.addTriangle(t.corners[0] + lift, t.corners[1] + lift, t.corners[2] + lift);
    model->recenterMeshZ();
    model->recenterMesh(true);
    model->setBufferDirty(true);
}
