/*
 * Reads SVG text into picture items made of path nodes and hands them to the current layer. load()
 * parses the file on the calling thread; for each element found, its data goes through a
 * character-by-character reader that appends items, and the element's transform, combined with
 * those of its groups, is then applied to just those items. Points lists use the same reader as
 * path data. Arcs become short straight pieces and quadratic curves become cubics. Placing the
 * items is posted to the GUI thread, which centres a drawing that lies wholly outside the paint
 * area.
 */
#include "picture/SvgMesh.h"

#include "core/NumberText.h"
#include "core/ViewStatePort.h"
#include "io/PathNode.h"
#include "io/PictureItem.h"
#include "picture/PictureLayer.h"
#include "picture/PictureLayerListModel.h"
#include "picture/PictureLog.h"
#include "jobs/GuiThreadCall.h"

#include <QDomDocument>
#include <QFile>
#include <QTransform>
#include <QtMath>

#include <cmath>
#include <optional>

namespace {

bool isUpperLetter(QChar c) { return c.isLetter() && c.isUpper(); }

// Reads path data one character at a time; the numbers feed the current
// command pair by pair, so malformed text never fails. A number that does not
// convert (a lone "-" or ".") counts as 0, as drawing programs read it, and
// is named in the log so that a drawing that comes out wrong can be traced.
class PathDataReader
{
public:
    explicit PathDataReader(QList<PictureItem*>& target) : items_(target) {}

    // Numbers need no separator: a '-' or a second '.' ends one and begins the next, so "10-5.5.5"
    // gives 10, -5.5 and 0.5. Text without letters, such as a points list, works because the
    // reader starts as if an absolute M had been read: the first pair moves, the others draw
    // lines.
    void read(const QString& text)
    {
        for (const QChar c : text) {
            if (belongsToNumber_(c)) {
                number_ += c;
                continue;
            }
            if (!number_.isEmpty()) {
                consumeNumber_();
                if (c == QLatin1Char('-') || c == QLatin1Char('.')) {
                    number_ = c;
                    continue;
                }
            }
            if (c.isLetter())
                command_(c);
        }
        if (!number_.isEmpty())
            consumeNumber_();
        // Data that does not end in z still has its nodes here; closing turns them into the last
        // item.
        if (!nodes_.isEmpty())
            close_();
    }

private:
    bool belongsToNumber_(QChar c) const
    {
        if (c.isDigit())
            return true;
        if (c == QLatin1Char('.'))
            return !number_.contains(QLatin1Char('.'));
        return c == QLatin1Char('-') && number_.isEmpty();
    }

    void command_(QChar letter)
    {
        previous_ = command_Letter_;
        command_Letter_ = letter.toLower().toLatin1();
        absolute_ = isUpperLetter(letter);
        if (command_Letter_ == 'm')
            pairs_ = 0;
        else if (command_Letter_ == 'z')
            close_();
    }

    // Relative coordinates count from current_, so a command's points must be placed before
    // current_ moves to its end.
    QPointF placed_(const QPointF& p) const { return absolute_ ? p : p + current_; }

    void straightTo_(const QPointF& to)
    {
        nodes_.append(PathNode::straight(current_, to));
        current_ = to;
    }

    // A quadratic piece as the cubic that traces exactly the same curve.
    void quadraticTo_(const QPointF& control, const QPointF& end)
    {
        // The cubic control points lie two thirds of the way from either end to the quadratic one:
        // from (0, 0) over (3, 3) to (6, 0) they are (2, 2) and (4, 2).
        const QPointF c1 = current_ + 2.0 / 3.0 * (control - current_);
        const QPointF c2 = end + 2.0 / 3.0 * (control - end);
        nodes_.append(PathNode{PathNode::segment, current_, c1, c2, end});
        // Kept for a following t, which mirrors the quadratic control point; the cubic node does
        // not hold it.
        lastQuadControl_ = control;
        current_ = end;
    }

    // Mirrors the last control point through the current point: with current_ at (10, 0) and c2 at
    // (8, 4) the result is (12, -4). Needs at least one node.
    QPointF reflectedLastC2_() const { return 2.0 * current_ - nodes_.last().c2; }

    void consumeNumber_()
    {
        const std::optional<float> read = NumberText::toFloat(number_);
        if (!read)
            qCWarning(pictureLog).noquote() << "path data:" << NumberText::notANumber(QStringLiteral("coordinate"), number_)
                                            << "- read as 0";
        const float value = read.value_or(0.0f);
        number_.clear();
        half_ = !half_;
        if (half_)
            firstOfPair_(value);
        else
            pairDone_(QPointF(pendingX_, value));
    }

    void firstOfPair_(float value)
    {
        if (command_Letter_ == 'h' || command_Letter_ == 'v') {
            QPointF to = current_;
            if (command_Letter_ == 'h')
                to.setX(absolute_ ? value : current_.x() + value);
            else
                to.setY(absolute_ ? value : current_.y() + value);
            straightTo_(to);
            // h and v are complete after one number, so the open pair is dropped and the next
            // number counts as a first one.
            half_ = false;
            pairs_ = 1;
            command_Letter_ = 'l';
        } else if (command_Letter_ == 'a' && pairs_ == 4) {
            // An arc's seven numbers arrive as three pairs and a single. For "A 10 10 0 0 1 10 0",
            // first_ holds the radii (10, 10), second_ the rotation 0 and large-arc flag 0, third_
            // the sweep flag 1 and x = 10, and the last number is y = 0.
            const QPointF end = placed_(QPointF(third_.y(), value));
            SvgMesh::arc2Line(current_, end, first_, second_.x(), second_.y() != 0.0, third_.x() != 0.0, nodes_);
            current_ = end;
            pairs_ = 1;
            half_ = false;
        } else {
            pendingX_ = value;
        }
    }

    void pairDone_(const QPointF& pair)
    {
        switch (command_Letter_) {
        case 'm':
            current_ = placed_(pair);
            // A second m without a z before it stays in the same item, set off by a figure start.
            // After a z nodes_ is empty, and the next figure becomes an item of its own.
            if (!nodes_.isEmpty())
                nodes_.append(PathNode::figureStart(current_));
            previous_ = 'm';
            // Further pairs after an m are lines, with absolute_ unchanged.
            command_Letter_ = 'l';
            pairs_ = 1;
            return;
        case 'l':
            straightTo_(placed_(pair));
            pairs_ = 1;
            return;
        case 't': {
            const QPointF end = placed_(pair);
            const bool follows = (previous_ == 't' || previous_ == 'q') && !nodes_.isEmpty();
            // Without a q or t before it, the control point falls on the current point and the
            // piece is a straight line.
            quadraticTo_(follows ? 2.0 * current_ - lastQuadControl_ : current_, end);
            pairs_ = 1;
            return;
        }
        default:
            curvePair_(pair);
        }
    }

    void curvePair_(const QPointF& pair)
    {
        // pairs_ tells which role the pair has. Pairs are stored as read and placed when the
        // command is complete, because relative ones count from the point where the command began.
        // s and q complete with the second pair, c with the third.
        switch (pairs_) {
        case 0:
            current_ = pair;
            pairs_ = 1;
            break;
        case 1:
            first_ = pair;
            pairs_ = 2;
            break;
        case 2:
            second_ = pair;
            if (command_Letter_ == 's' || command_Letter_ == 'q') {
                const QPointF control = placed_(first_);
                const QPointF end = placed_(second_);
                if (command_Letter_ == 'q') {
                    quadraticTo_(control, end);
                } else {
                    QPointF c1 = current_;
                    if ((previous_ == 'c' || previous_ == 's') && !nodes_.isEmpty())
                        c1 = reflectedLastC2_();
                    nodes_.append(PathNode{PathNode::segment, current_, c1, control, end});
                    current_ = end;
                }
                pairs_ = 1;
            } else {
                pairs_ = 3;
            }
            break;
        case 3:
            if (command_Letter_ == 'c') {
                const QPointF end = placed_(pair);
                nodes_.append(PathNode{PathNode::segment, current_, placed_(first_), placed_(second_), end});
                current_ = end;
                pairs_ = 1;
            } else if (command_Letter_ == 'a') {
                third_ = pair;
                pairs_ = 4;
            } else {
                ++pairs_;
            }
            break;
        default:
            ++pairs_;
        }
    }

    void close_()
    {
        pairs_ = 0;
        // The closing line runs to the start of the item's first node and leaves current_ there,
        // so a relative command after the z counts from that point.
        if (!nodes_.isEmpty() && nodes_.first().start != current_) {
            const QPointF start = nodes_.first().start;
            straightTo_(start);
        }
        PictureItem* item = new PictureItem(PictureItem::bezier);
        item->nodes = nodes_;
        item->updateBounds();
        items_.append(item);
        nodes_.clear();
    }

    // Receives the finished items, which are made with new and not deleted by the reader.
    QList<PictureItem*>& items_;
    QVector<PathNode> nodes_;
    QString number_;
    QPointF current_;
    char command_Letter_ = 'm';
    // The command before the current one; s and t mirror a control point only if it was a curve of
    // their own kind.
    char previous_ = 'm';
    bool absolute_ = true;
    // Which pair of the command comes next: 0 while a starting point is awaited, 1 for the first
    // argument pair. A finished command sets it back to 1, so that more numbers can follow without
    // a new letter.
    int pairs_ = 0;
    // True while the x of a pair waits in pendingX_ for its y.
    bool half_ = false;
    float pendingX_ = 0.0f;
    QPointF first_, second_, third_;
    QPointF lastQuadControl_;
};

// The element's own transform after those of its groups, outermost first.
QTransform transformOf(const QDomElement& element);

// The attribute's functions composed, or nothing when one of its numbers is
// not a number: the element is then drawn untransformed, since a guessed 0
// would scale or shear the drawing away.
std::optional<QTransform> parseTransform(const QString& text)
{
    // Functions take effect on a point from right to left: "translate(10,0) scale(2)" first scales
    // (1, 0) to (2, 0) and then moves it to (12, 0).
    QTransform total;
    int at = 0;
    // A round takes one name with its bracketed numbers. Text without a further pair of brackets
    // ends the loop, and what was composed so far counts. An unknown name or too few numbers
    // contributes the identity.
    while (at < text.size()) {
        const int open = text.indexOf(QLatin1Char('('), at);
        const int close = text.indexOf(QLatin1Char(')'), open + 1);
        if (open < 0 || close < 0)
            break;
        // A comma between two functions would otherwise become part of the second one's name.
        const QString name = text.mid(at, open - at).remove(QLatin1Char(',')).trimmed();
        QVector<double> v;
        for (const QString& part : text.mid(open + 1, close - open - 1).split(QRegExp(QStringLiteral("[\\s,]+")),
                                                                            Qt::SkipEmptyParts)) {
            const std::optional<double> number = NumberText::toDouble(part);
            if (!number)
                return std::nullopt;
            v.append(*number);
        }
        at = close + 1;
        QTransform t;
        if (name == QLatin1String("matrix") && v.size() == 6)
            t = QTransform(v[0], v[1], v[2], v[3], v[4], v[5]);
        else if (name == QLatin1String("translate") && !v.isEmpty())
            t.translate(v[0], v.size() > 1 ? v[1] : 0.0);
        else if (name == QLatin1String("scale") && !v.isEmpty())
            t.scale(v[0], v.size() > 1 ? v[1] : v[0]);
        else if (name == QLatin1String("rotate") && !v.isEmpty()) {
            const double cx = v.size() == 3 ? v[1] : 0.0, cy = v.size() == 3 ? v[2] : 0.0;
            // QTransform applies the call made last first: the centre goes to the origin, the turn
            // follows, then the shift back. rotate(90 10 0) takes (10, 5) to (0, 5), to (-5, 0)
            // and to (5, 0).
            t.translate(cx, cy);
            t.rotate(v[0]);
            t.translate(-cx, -cy);
        } else if (name == QLatin1String("skewX") && !v.isEmpty())
            t.shear(std::tan(qDegreesToRadians(v[0])), 0.0);
        else if (name == QLatin1String("skewY") && !v.isEmpty())
            t.shear(0.0, std::tan(qDegreesToRadians(v[0])));
        // QTransform composes row vectors: the later function applies first.
        total = t * total;
    }
    return total;
}

QTransform transformOf(const QDomElement& element)
{
    const QString text = element.attribute(QStringLiteral("transform"));
    const std::optional<QTransform> parsed = parseTransform(text);
    if (!parsed)
        qCWarning(pictureLog).noquote() << "<" + element.tagName() + ">:"
                                        << NumberText::notANumber(QStringLiteral("transform"), text) << "- ignored";
    // An unreadable transform counts as the identity for this element alone; those of its groups
    // still apply. own is the left factor, so it acts before the groups' transforms.
    const QTransform own = parsed.value_or(QTransform());
    const QDomNode parent = element.parentNode();
    if (parent.isElement())
        return own * transformOf(parent.toElement());
    return own;
}

// Mapping the control points maps the curve itself, since the transforms built here are affine.
// The bounds are derived from the nodes and have to be renewed afterwards.
void mapNodes(PictureItem& item, const QTransform& t)
{
    for (PathNode& node : item.nodes) {
        node.start = t.map(node.start);
        if (node.type == PathNode::moveTo)
            continue;
        node.c1 = t.map(node.c1);
        node.c2 = t.map(node.c2);
        node.end = t.map(node.end);
    }
    item.updateBounds();
}

void readElements(const QDomElement& root, const QString& tag, const QString& attribute,
                  QList<PictureItem*>& items)
{
    // The search goes to any depth below root, so elements inside groups are found too;
    // transformOf() climbs back up through those groups.
    const QDomNodeList found = root.elementsByTagName(tag);
    for (int i = 0; i < found.count(); ++i) {
        const QDomElement element = found.at(i).toElement();
        // One element can add several items, for example one for each z. The old size marks where
        // they begin, so that items of earlier elements are not transformed again.
        const int first = items.size();
        SvgMesh::parsePathData(element.attribute(attribute), items);
        const QTransform t = transformOf(element);
        if (t.isIdentity())
            continue;
        for (int k = first; k < items.size(); ++k)
            mapNodes(*items[k], t);
    }
}

} // namespace

SvgMesh* SvgMesh::getInstance()
{
    static SvgMesh* instance = new SvgMesh();
    return instance;
}

SvgMesh::SvgMesh()
{
    suffixList = QStringList{QStringLiteral("svg")};
    connect(ViewStatePort::instance(), &ViewStatePort::uiMode_Notify, this, &SvgMesh::onUiModeChanged);
}

void SvgMesh::onUiModeChanged()
{
    // A change to any mode but "preview" drops the flag; entering preview does not set it here.
    if (ViewStatePort::instance()->uiMode != QLatin1String("preview"))
        holdsOpenedFile = false;
}

void SvgMesh::parsePathData(const QString& data, QList<PictureItem*>& items)
{
    PathDataReader(items).read(data);
}

void SvgMesh::arc2Line(const QPointF& from, const QPointF& to, const QPointF& radii, double rotationDegrees,
                       bool largeArc, bool sweep, QVector<PathNode>& nodes)
{
    const double phi = qDegreesToRadians(rotationDegrees);
    const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    const double rx = radii.x(), ry = radii.y();
    const double dx = (from.x() - to.x()) / 2.0, dy = (from.y() - to.y()) / 2.0;
    // The centre is sought in a frame with the chord's middle as origin and the ellipse's axes
    // level. From (0, 0) to (10, 0) with radii 10, no rotation, largeArc false and sweep true: xp
    // = -5, yp = 0, q = 3, and the centre comes out at (5, 8.66).
    const double xp = cosPhi * dx + sinPhi * dy;
    const double yp = -sinPhi * dx + cosPhi * dy;
    const double rx2 = rx * rx, ry2 = ry * ry;
    const double denominator = rx2 * yp * yp + ry2 * xp * xp;
    const double q = denominator != 0.0 ? (rx2 * ry2 - rx2 * yp * yp - ry2 * xp * xp) / denominator : 0.0;
    // Written as a negation so that NaN ends here too. Past this test neither radius is 0, so the
    // divisions below are defined.
    if (!(q > 0.0)) {
        qCWarning(pictureLog) << "arc2Line: the radii are too small for the arc's chord";
        return;
    }
    // Two ellipses of this shape pass through both points; the two flags together choose between
    // their centres.
    const double k = (largeArc == sweep ? -1.0 : 1.0) * std::sqrt(q);
    const double cxp = k * rx * yp / ry, cyp = -k * ry * xp / rx;
    const double cx = cosPhi * cxp - sinPhi * cyp + (from.x() + to.x()) / 2.0;
    const double cy = sinPhi * cxp + cosPhi * cyp + (from.y() + to.y()) / 2.0;
    const double ux = (xp - cxp) / rx, uy = (yp - cyp) / ry;
    const double vx = (-xp - cxp) / rx, vy = (-yp - cyp) / ry;
    const double theta1 = std::atan2(uy, ux);
    const double cosAngle = (ux * vx + uy * vy) / (std::hypot(ux, uy) * std::hypot(vx, vy));
    // Rounding can push the cosine slightly past 1 or -1, where acos would give NaN. acos yields
    // the smaller angle, at most pi; the large arc is the rest of the turn.
    double sweepAngle = std::acos(qBound(-1.0, cosAngle, 1.0));
    if (largeArc)
        sweepAngle = 2.0 * M_PI - sweepAngle;
    const double delta = sweep ? sweepAngle : -sweepAngle;
    // One piece covers at most 1.8 degrees. In the example above the arc starts at -120 degrees
    // and turns by 60, so steps is 33.33: the loop adds 33 pieces and the line after it the last
    // one.
    const double steps = std::abs(delta) / (M_PI / 100.0);
    QPointF previous = from;
    if (steps > 1.0) {
        for (int i = 1; i < steps; ++i) {
            const double theta = theta1 + delta * i / steps;
            const QPointF p(cx + rx * cosPhi * std::cos(theta) - ry * sinPhi * std::sin(theta),
                            cy + rx * sinPhi * std::cos(theta) + ry * cosPhi * std::sin(theta));
            nodes.append(PathNode::straight(previous, p));
            previous = p;
        }
    }
    // Ends on the given point itself, so rounding leaves no gap before the next segment.
    nodes.append(PathNode::straight(previous, to));
}

int SvgMesh::readItems(const QByteArray& text, QList<PictureItem*>& items)
{
    QDomDocument document;
    // Nothing has been added to items yet, so a caller has no items to delete after errInvalid.
    if (!document.setContent(text, false))
        return errInvalid;
    const QDomElement root = document.documentElement();
    // Items come out grouped by tag, paths first, not in document order.
    readElements(root, QStringLiteral("path"), QStringLiteral("d"), items);
    for (const char* tag : {"polyline", "polygon", "line"})
        readElements(root, QString::fromLatin1(tag), QStringLiteral("points"), items);
    return 0;
}

void SvgMesh::placeItems(const QList<PictureItem*>& items)
{
    PictureLayerListModel* designer = PictureLayerListModel::getInstance();
    QRectF united;
    for (const PictureItem* item : items)
        united = united.united(item->bounds.normalized());
    const QRectF area(0, 0, designer->paintWidth, designer->paintHeight);
    // A drawing that overlaps the area even partly keeps its position. Otherwise one shift for the
    // whole list keeps the items' layout: with an area of 100 by 100 and bounds from (200, 0) to
    // (220, 20), the centre moves from (210, 10) to (50, 50), a shift of (-160, 40).
    if (!items.isEmpty() && !united.intersects(area)) {
        const QPointF shift = area.center() - united.center();
        for (PictureItem* item : items)
            item->transform(1.0, 1.0, 0.0, 0.0, shift.x(), shift.y());
    }
    designer->addToCurrentLayer(items);
}

int SvgMesh::load(const QString& path, Model*)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return errOpen;
    QList<PictureItem*> items;
    const int code = readItems(file.readAll(), items);
    if (code != 0)
        return code;
    // The designer belongs to the GUI thread.
    postToGuiThread([items] { placeItems(items); });
    // Reports that the file was read and parsed; the outcome of the placing is not passed back.
    return 0;
}
