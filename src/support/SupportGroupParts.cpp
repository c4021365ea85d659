// Building a support part from its template mesh.
#include "support/SupportGroup.h"
#include "support/SupportLog.h"

#include <QMatrix4x4>
#include <QMutexLocker>
#include <QQuaternion>

#include <cmath>

#include "core/MeshElement.h"
#include "core/Model.h"
#include "core/SupportSetPort.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"

namespace {

// This is one over the square root of two, which turns a circle's radius into half the side of the
// square inscribed in it. A cube part asked for radius 1 becomes 1.414 wide, and its corners lie 1
// from the axis.
const float cubeFactor = 0.70710678118655f;

// The sizes are radii in model units, not diameters. An empty shape is the only failure mark, and
// addPart tests it before it uses the sizes.
struct PartShape
{
    QString shape;
    float sizeStart = 0.0f;
    float sizeEnd = 0.0f;
};

// The template and default radii of a part type; an empty shape for a type
// the builder does not make.
PartShape shapeOf(int type, const QVector3D& start, const QVector3D& end)
{
    const SupportPara* para = SupportPara::getInstance();
    const QString cylinder =
        para->supportDensity < -1.0 ? QStringLiteral("Cylinder") : QStringLiteral("Cylinder_Rough");
    // Only the plain cylinder is swapped for the variant picked by the density. Any other middle
    // shape is already a template name and passes through unchanged.
    auto middleShape = [&]() {
        return para->supportMiddleShape == QLatin1String("Cylinder") ? cylinder : para->supportMiddleShape;
    };
    // Balls and joints take this as their radius, so their two points are the opposite ends of a
    // diameter.
    const float half = float(start.distanceToPoint(end) / 2.0);
    PartShape s;
    switch (type) {
    case TopTip:
    case TailTip:
        s.shape = para->supportTipShape;
        // Tapered shapes map to straight templates, because addPart produces the taper itself from
        // the difference between the two radii.
        if (s.shape == QLatin1String("Cone"))
            s.shape = cylinder;
        else if (s.shape == QLatin1String("Pyramid"))
            s.shape = QStringLiteral("Prism");
        else if (s.shape == QLatin1String("Skate"))
            s.shape = QStringLiteral("Cube");
        s.sizeStart = float(para->supportTipUpDiameter / 2);
        s.sizeEnd = float(para->supportTipDownDiameter / 2);
        break;
    case Pillar:
        s.shape = middleShape();
        s.sizeStart = s.sizeEnd = float(para->supportMiddleDiameter / 2);
        break;
    case PillarFoot:
        s.shape = middleShape();
        s.sizeStart = float(para->supportMiddleDiameter / 2);
        // The factor applies to the diameter but yields a radius, so the foot widens to three
        // times the pillar: diameter 2 runs from radius 1 to radius 3.
        s.sizeEnd = float(para->supportMiddleDiameter * 1.5);
        break;
    case Base: {
        QString bottom = para->supportBottomShape;
        if (bottom == QLatin1String("None"))
            bottom = QStringLiteral("Skate");
        const double d = para->supportBottomDiameter;
        // Cones and skates narrow to the platform by the foot's thickness.
        const bool narrows = bottom == QLatin1String("Cone") || bottom == QLatin1String("Skate");
        // A diameter of 10 and a thickness of 1 give 3.3 here and 5 below. A base is turned the
        // other way round, so this smaller radius ends up at its end point. The floor of 0.1 keeps
        // a thick foot from reaching zero or a negative radius.
        s.sizeStart = narrows ? float(std::max(d / 2 - 1.7 * para->supportBottomThickness, 0.1)) : float(d / 2);
        s.sizeEnd = float(d / 2);
        if (bottom == QLatin1String("Cone"))
            bottom = cylinder;
        else if (bottom == QLatin1String("Skate"))
            bottom = QStringLiteral("Cube");
        s.shape = bottom;
        break;
    }
    case TopBall:
    case TailBall:
        s.shape = QStringLiteral("Sphere");
        s.sizeStart = s.sizeEnd = half;
        break;
    case Joint:
        s.shape = para->supportMiddleShape == QLatin1String("Cube") ? QStringLiteral("Cube") : QStringLiteral("Sphere");
        s.sizeStart = s.sizeEnd = half;
        break;
    case FlatBarMinus:
    case FlatBarPlus:
        s.shape = QStringLiteral("Cube");
        s.sizeStart = s.sizeEnd = float(std::max(0.3, 0.6 * para->supportTipUpDiameter));
        break;
    case SmallPillar:
        s.shape = middleShape();
        s.sizeStart = s.sizeEnd = float(para->supportMiddleSmallPillarDiameter / 2);
        break;
    default:
        break;
    }
    return s;
}

// Tests the horizontal components only, so it is true for a part that stands vertically, whatever
// its length.
bool nearlyZero2(const QVector3D& h)
{
    return std::fabs(h.x()) <= 0.01f && std::fabs(h.y()) <= 0.01f;
}

// The orientation of a part: the template's +z end (radius at start) goes to
// start, except for a base, whose -z end does; flat bars are rolled about
// their axis.
QQuaternion orientationOf(int type, const QVector3D& start, const QVector3D& end)
{
    const QVector3D axis = start - end;
    QQuaternion q = QQuaternion::rotationTo(QVector3D(0, 0, type == Base ? -1 : 1), axis);
    const QVector3D h(axis.x(), axis.y(), 0);
    const QVector3D xAxis(1, 0, 0);
    // The rightmost rotation acts first, so both rolls turn the bar about the template's own z
    // before q tilts it. The two types roll 45 degrees to either side of the horizontal direction,
    // which sets their flat faces at right angles. For vertical bars that direction is undefined,
    // so the minus bar stays as it is and the plus bar turns by 90 degrees.
    if (type == FlatBarMinus && !nearlyZero2(h))
        q = q * QQuaternion::rotationTo(xAxis, QVector3D(1, -1, 0)) * QQuaternion::rotationTo(xAxis, h);
    else if (type == FlatBarPlus && nearlyZero2(h))
        q = q * QQuaternion::rotationTo(xAxis, QVector3D(0, 1, 0));
    else if (type == FlatBarPlus)
        q = q * QQuaternion::rotationTo(xAxis, QVector3D(1, 1, 0)) * QQuaternion::rotationTo(xAxis, h);
    return q;
}

bool usableRadius(float r)
{
    return std::isfinite(r) && r >= 0.0f;
}

} // namespace

// Stretches a copy of the template to the end radius and length, tapers it towards the start
// radius, then turns it and moves it to the middle of the two points. The checks all come before
// the part is created, so a null return leaves the group unchanged.
SupportPart* SupportGroup::addPart(int type, const QVector3D& start, const QVector3D& end, bool sizesGiven,
                                   float sizeStart, float sizeEnd)
{
    const PartShape shape = shapeOf(type, start, end);
    if (shape.shape.isEmpty()) {
        qCWarning(supportLog) << "ERROR: undefined support type ..." << type;
        return nullptr;
    }
    if (!sizesGiven) {
        sizeStart = shape.sizeStart;
        sizeEnd = shape.sizeEnd;
    }
    const Model* templ = SupportSetPort::instance()->supportTemplate(shape.shape);
    // Both sizes are divisors below. The negated comparisons also reject NaN.
    if (!templ || !(templ->_m_boxSize.x() > 0.0f) || !(templ->_m_boxSize.z() > 0.0f))
        return nullptr;

    const float k = shape.shape == QLatin1String("Cube") ? cubeFactor : 1.0f;
    // Only the mesh uses the reduced radii. The part stores the sizes as given, so building it
    // again from them does not shrink it twice.
    const float rs = sizeStart * k;
    const float re = sizeEnd * k;
    const bool tapered = std::fabs(rs - re) > 0.002f;
    // The taper divides by the end radius; unusable radii build nothing.
    if (!usableRadius(rs) || !usableRadius(re) || (tapered && !(re > 0.0f)) || !std::isfinite(start.x() + start.y()
        + start.z() + end.x() + end.y() + end.z())) {
        qCWarning(supportLog) << "SupportGroup::addPart: radii" << sizeStart << sizeEnd
                              << "or end points cannot be built";
        return nullptr;
    }
    // The minimum keeps the divisions by length valid when both points coincide.
    float length = std::max(float(start.distanceToPoint(end)), 0.001f);
    // A cube joint is shortened by the same factor as its width, so with default radii it stays a
    // true cube: length 2 gives 1.414 on each side.
    if (type == Joint && k != 1.0f)
        length *= k;

    QMatrix4x4 scale;
    const float sx = 2.0f * re / templ->_m_boxSize.x();
    scale.scale(sx, sx, length / templ->_m_boxSize.z());
    if (type == FlatBarMinus || type == FlatBarPlus)
        scale.scale(1.0f, 0.2f, 1.0f);
    QMatrix4x4 place;
    place.translate((start + end) / 2.0f);
    place.rotate(orientationOf(type, start, end));

    auto* part = new SupportPart(type, start, end, sizeStart, sizeEnd);
    part->takeSupportColour();
    for (const MeshElement* source : templ->_m_mesh.elements) {
        auto* element = new MeshElement(&part->mesh);
        element->_m_vertexDat.reserve(source->_m_vertexDat.size());
        for (const QVector3D& v : source->_m_vertexDat) {
            QVector3D p = scale.map(v);
            if (tapered) {
                // The template must be centred on its origin, as z is taken to run from minus to
                // plus half the length. With end radius 2, start radius 1 and length 10, the
                // factor is 1 at z = -5 and 0.5 at z = 5, which gives radii 2 and 1.
                const float f = (re - (p.z() + length / 2.0f) * (re - rs) / length) / re;
                p.setX(p.x() * f);
                p.setY(p.y() * f);
            }
            element->_m_vertexDat.append(place.map(p));
        }
        // The vertices were appended in the template's order, so its indices still fit.
        element->_m_indexDat = source->_m_indexDat;
        part->mesh.appendElement(element);
    }
    part->setDirty(true);
    appendPart(part);
    return part;
}
