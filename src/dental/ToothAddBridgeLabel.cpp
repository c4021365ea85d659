#include "dental/ToothAddBridgeLabel.h"

#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>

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
float onBoardGrid(float c)
{
    constexpr double scale = 200.0;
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
    polygon.swap(out);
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
    std::vector<std::vector<QVector2D>> polygons;
    for (const QPolygonF& polygon : glyphs->outline.toSubpathPolygons(QTransform::fromScale(flatten, flatten))) {
        std::vector<QVector2D> contour;
        contour.reserve(size_t(polygon.size()));
        for (const QPointF& p : polygon)
            contour.emplace_back(float(p.x()), float(p.y()));
        if (contour.size() > 1 && contour.front() == contour.back())
            contour.pop_back();
        if (contour.size() >= 3)
            polygons.push_back(std::move(contour));
    }
    return polygons;
}

void ToothAddBridgeLabel::buildLabelOutlines()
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
    if (textGroups.size() < 2)
        return;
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
