#include "layout/support/ScanPackingScene.h"

#include <QMatrix4x4>
#include <QtMath>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "app/GlobalPara.h"
#include "common/JobThreadGate.h"
#include "common/SceneModels.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "layout/support/ModelScene.h"
#include "settings/CurrentMachinePara.h"
#include "tools/ToolsProxy.h"
#include "view/WindowOpPara.h"

namespace scanpacking {

const char* nameOf(Packing p)
{
    switch (p) {
    case Packing::alongX:
        return "along X";
    case Packing::alongY:
        return "along Y";
    case Packing::centred:
        return "centred";
    case Packing::outline:
        return "outline";
    case Packing::cluster:
        return "cluster";
    }
    return "";
}

namespace {

struct Area
{
    float minX, minY, maxX, maxY;
};

struct Box
{
    float w, d;
};

struct Footprint
{
    std::vector<QVector2D> corners; // three per triangle
    QVector2D lo{FLT_MAX, FLT_MAX}, hi{-FLT_MAX, -FLT_MAX};
};

// The arrange entries work on the whole plate with the printer's minimum
// distance; the packers keep the layout margins and spacing.
bool usesMargins(Packing p)
{
    return p == Packing::outline || p == Packing::cluster;
}

void runPacking(Packing p)
{
    ToolsProxy* tools = ToolsProxy::getInstance();
    switch (p) {
    case Packing::alongX:
        tools->doOperation("autoLayout", "method", "X-Side");
        break;
    case Packing::alongY:
        tools->doOperation("autoLayout", "method", "Y-Side");
        break;
    case Packing::centred:
        tools->doOperation("autoLayout", "method", "Centered");
        break;
    case Packing::outline:
        tools->doOperation("autoLayout_pro", "params", "0,0", false);
        break;
    case Packing::cluster:
        tools->doOperation("autoLayoutPro", "params", "0,0", false);
        break;
    }
}

// Runs the packing on a progress line cleared of earlier notes and waits
// for it; false when it did not end. note: the line's text after it.
bool packAndReadNote(Packing p, QString& note)
{
    WindowOpPara::getInstance()->setProgressText(QString());
    runPacking(p);
    if (!modelscene::waitForJobs())
        return false;
    note = WindowOpPara::getInstance()->getProgressText();
    return true;
}

Footprint footprintOf(Model* model)
{
    QMatrix4x4 m;
    model->getModelMatrix(m);
    Footprint f;
    MeshIterator it(&model->_m_mesh);
    QVector3D v[3];
    while (it.nextLiveTriangle(v))
        for (const QVector3D& p : v) {
            const QVector3D q = m.map(p);
            const QVector2D c(q.x(), q.y());
            f.corners.push_back(c);
            f.lo = QVector2D(std::min(f.lo.x(), c.x()), std::min(f.lo.y(), c.y()));
            f.hi = QVector2D(std::max(f.hi.x(), c.x()), std::max(f.hi.y(), c.y()));
        }
    return f;
}

bool inside(const Footprint& f, const Area& a)
{
    const float slack = 0.05f;
    return f.lo.x() >= a.minX - slack && f.lo.y() >= a.minY - slack && f.hi.x() <= a.maxX + slack &&
           f.hi.y() <= a.maxY + slack;
}

// Cells of half a millimetre whose centre some triangle of the footprint
// covers: two footprints that share one overlap.
std::unordered_set<qint64> cellsOf(const Footprint& f)
{
    const float cell = 0.5f;
    std::unordered_set<qint64> cells;
    const auto cross = [](QVector2D a, QVector2D b, QVector2D p) {
        return (b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x());
    };
    for (size_t i = 0; i + 2 < f.corners.size(); i += 3) {
        const QVector2D a = f.corners[i], b = f.corners[i + 1], c = f.corners[i + 2];
        const int x0 = int(std::floor(std::min({a.x(), b.x(), c.x()}) / cell));
        const int x1 = int(std::floor(std::max({a.x(), b.x(), c.x()}) / cell));
        const int y0 = int(std::floor(std::min({a.y(), b.y(), c.y()}) / cell));
        const int y1 = int(std::floor(std::max({a.y(), b.y(), c.y()}) / cell));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const QVector2D p((x + 0.5f) * cell, (y + 0.5f) * cell);
                const float e0 = cross(a, b, p), e1 = cross(b, c, p), e2 = cross(c, a, p);
                if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0))
                    cells.insert(qint64(y) * 1000003 + x);
            }
    }
    return cells;
}

bool overlap(const std::unordered_set<qint64>& a, const std::unordered_set<qint64>& b)
{
    const auto& small = a.size() < b.size() ? a : b;
    const auto& large = a.size() < b.size() ? b : a;
    for (qint64 c : small)
        if (large.count(c))
            return true;
    return false;
}

// The least distance between a corner of a and a corner of b, when some
// pair lies within reach of each other; reach otherwise. Corners lie on the
// outlines, so where this is short the outlines are at least that close.
float closestCorners(const Footprint& a, const Footprint& b, float reach)
{
    if (a.lo.x() - b.hi.x() >= reach || b.lo.x() - a.hi.x() >= reach || a.lo.y() - b.hi.y() >= reach ||
        b.lo.y() - a.hi.y() >= reach)
        return reach;
    const float bucket = std::max(reach, 0.05f);
    const auto keyOf = [bucket](int x, int y) { return qint64(y) * 2000003 + x; };
    std::unordered_multimap<qint64, QVector2D> near;
    for (const QVector2D& c : b.corners)
        near.emplace(keyOf(int(std::floor(c.x() / bucket)), int(std::floor(c.y() / bucket))), c);
    float best = reach;
    for (const QVector2D& c : a.corners) {
        const int cx = int(std::floor(c.x() / bucket)), cy = int(std::floor(c.y() / bucket));
        for (int y = cy - 1; y <= cy + 1; ++y)
            for (int x = cx - 1; x <= cx + 1; ++x) {
                const auto range = near.equal_range(keyOf(x, y));
                for (auto it = range.first; it != range.second; ++it)
                    best = std::min(best, (it->second - c).length());
            }
    }
    return best;
}

// Rows of boxes, deepest first, left to right, spacing between boxes and
// between rows: the oracle of whether the models have room.
bool shelvesFit(std::vector<Box> boxes, float width, float depth, float spacing)
{
    std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.d > b.d; });
    float rowX = 0, rowY = 0, rowDepth = 0;
    for (const Box& b : boxes) {
        if (b.w > width)
            return false;
        if (rowX > 0 && rowX + b.w > width) {
            rowY += rowDepth + spacing;
            rowX = 0;
            rowDepth = 0;
        }
        rowDepth = std::max(rowDepth, b.d);
        if (rowY + rowDepth > depth)
            return false;
        rowX += b.w + spacing;
    }
    return true;
}

// The packers keep the spacing from the plate's edges too. The packers may
// turn the models a quarter; the arrange entries turn none but by half.
bool shelvesFitAsAllowed(const std::vector<Box>& boxes, const Area& a, float spacing, bool quarterTurns)
{
    std::vector<Box> turned;
    for (const Box& b : boxes)
        turned.push_back({b.d, b.w});
    const float w = a.maxX - a.minX - 2 * spacing, d = a.maxY - a.minY - 2 * spacing;
    return shelvesFit(boxes, w, d, spacing) || (quarterTurns && shelvesFit(turned, w, d, spacing));
}

ScannedMeshes::TriangleList turnedAboutZ(ScannedMeshes::TriangleList t, float degrees)
{
    const float a = qDegreesToRadians(degrees), c = std::cos(a), s = std::sin(a);
    for (QVector3D& p : t)
        p = QVector3D(c * p.x() - s * p.y(), s * p.x() + c * p.y(), p.z());
    return t;
}

// The printer's plate and minimum distance (the arrange entries) and the
// layout margins and spacing (the packers).
void applySettings(float plateWidth, float plateDepth, const QVector4D& margins, float spacing)
{
    CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    machine->machineWidth = plateWidth;
    machine->machineDepth = plateDepth;
    machine->autoLayoutMinDistance = spacing;
    GlobalPara* g = GlobalPara::getInstance();
    g->setBLayoutPlatformPlacement(false);
    g->setLayoutPlatformOffsetLeft(margins.x());
    g->setLayoutPlatformOffsetRight(margins.y());
    g->setLayoutPlatformOffsetTop(margins.z());
    g->setLayoutPlatformOffsetBottom(margins.w());
    g->setLayoutSpacing(spacing);
}

QString describe(int index, const Footprint& f)
{
    return QStringLiteral("#%1 at (%2, %3)-(%4, %5)")
        .arg(index)
        .arg(double(f.lo.x()), 0, 'f', 1)
        .arg(double(f.lo.y()), 0, 'f', 1)
        .arg(double(f.hi.x()), 0, 'f', 1)
        .arg(double(f.hi.y()), 0, 'f', 1);
}

// Every problem of the models as the packing left them, at once: which
// models, and where they went. Two models on the plate must stand minGap
// apart.
QStringList problemsOf(const std::vector<Model*>& models, const Area& area, bool room, const QString& note,
                       float minGap)
{
    std::vector<Footprint> placed;
    QStringList off;
    for (size_t i = 0; i < models.size(); ++i) {
        placed.push_back(footprintOf(models[i]));
        if (!inside(placed.back(), area))
            off << describe(int(i), placed.back());
    }
    QStringList problems;
    if (room && !off.isEmpty())
        problems << QStringLiteral("off the plate though a shelf packing fits: ") + off.join(QStringLiteral(", "));
    if (!off.isEmpty() && !note.startsWith(QStringLiteral("%1 model(s) did not fit").arg(off.size())))
        problems << QStringLiteral("%1 off the plate (%2), the note says \"%3\"")
                        .arg(off.size())
                        .arg(off.join(QStringLiteral(", ")), note);
    if (off.isEmpty() && note.contains(QStringLiteral("did not fit")))
        problems << QStringLiteral("all on the plate, the note says \"%1\"").arg(note);
    std::vector<std::unordered_set<qint64>> cells;
    for (const Footprint& f : placed)
        cells.push_back(cellsOf(f));
    for (size_t i = 0; i < placed.size(); ++i)
        for (size_t k = i + 1; k < placed.size(); ++k) {
            const bool bothOn = inside(placed[i], area) && inside(placed[k], area);
            if ((bothOn || inside(placed[i], area) || inside(placed[k], area)) && overlap(cells[i], cells[k])) {
                problems << QStringLiteral("#%1 overlaps #%2").arg(i).arg(k);
                continue;
            }
            const float gap = bothOn ? closestCorners(placed[i], placed[k], minGap) : minGap;
            if (gap < minGap)
                problems << QStringLiteral("#%1 and #%2 stand %3 mm apart").arg(i).arg(k).arg(double(gap), 0, 'f', 2);
        }
    return problems;
}
} // namespace

const Printer defaultPrinter{"Default", 120.96f, 68.04f};
const Printer saturn{"Saturn 2", 219.46f, 123.12f};
const Printer squarish{"One Pro", 130.0f, 122.0f};
const Printer mars3{"Mars 3", 143.43f, 89.6f};

QString nameOf(const Scene& s)
{
    return QString::asprintf("%s, %s, margins %g/%g/%g/%g, spacing %g, %g-%g mm%s%s%s%s%s", nameOf(s.packing),
                             s.printer.name, double(s.margins.x()), double(s.margins.y()), double(s.margins.z()),
                             double(s.margins.w()), double(s.spacing), double(s.sizes.x()), double(s.sizes.y()),
                             s.turned ? ", turned" : "", s.laidOver ? ", laid over" : "",
                             s.oversized ? ", one larger than the plate" : "", s.mirrored ? ", mirrored" : "",
                             s.lastHidden ? ", last hidden" : "");
}

const ScannedMeshes::TriangleList& ScanShelf::scan(int index, float size, bool laidOver)
{
    const auto key = std::make_tuple(index, size, laidOver);
    auto it = loaded_.find(key);
    if (it == loaded_.end()) {
        const std::vector<ScannedMeshes::Scan> scans = ScannedMeshes::scans();
        const ScannedMeshes::Turn how = laidOver ? ScannedMeshes::Turn::quarterAboutX : ScannedMeshes::Turn::none;
        it = loaded_.emplace(key, ScannedMeshes::load(scans[size_t(index) % scans.size()], size, how)).first;
    }
    return it->second;
}

namespace {

// How far apart the packing keeps the models it places.
float gapKeptBy(const Scene& s)
{
    // Corners of fine scans lie close enough to the outlines for a tenth
    // of slack.
    return 0.9f * s.spacing;
}

Area areaOf(const Scene& s)
{
    const QVector4D& margins = s.margins;
    const float plateWidth = s.printer.width, plateDepth = s.printer.depth;
    return usesMargins(s.packing) ? Area{margins.x() - plateWidth / 2, margins.w() - plateDepth / 2,
                                         plateWidth / 2 - margins.y(), plateDepth / 2 - margins.z()}
                                  : Area{-plateWidth / 2, -plateDepth / 2, plateWidth / 2, plateDepth / 2};
}

// Whether shelves of the models' boxes, as they stand, fit the scene's
// area in the ways its packing may turn them.
bool shelvesHold(const std::vector<Model*>& models, const Scene& s)
{
    std::vector<Box> boxes;
    for (Model* m : models) {
        const Footprint f = footprintOf(m);
        boxes.push_back({f.hi.x() - f.lo.x(), f.hi.y() - f.lo.y()});
    }
    return shelvesFitAsAllowed(boxes, areaOf(s), s.spacing, usesMargins(s.packing));
}

// The scene's printer and layout settings, and its eight scans piled up
// around the middle, as pasted or opened models stand.
std::vector<Model*> pileUp(const Scene& s, ScanShelf& scans)
{
    applySettings(s.printer.width, s.printer.depth, s.margins, s.spacing);
    const int count = 8;
    std::vector<Model*> models;
    for (int i = 0; i < count; ++i) {
        float size = s.sizes.x() + (s.sizes.y() - s.sizes.x()) * float(i) / float(count - 1);
        if (s.oversized && i == 0)
            size = 3.0f * std::max(s.printer.width, s.printer.depth);
        ScannedMeshes::TriangleList t = scans.scan(i, size, s.laidOver);
        const float turn = 25.0f + 40.0f * float(i);
        if (s.turned && !s.transformed)
            t = turnedAboutZ(t, turn);
        // A transformed model holds the scan at 1 / scale of its size.
        const float scale = s.transformed ? 0.8f + 0.15f * float(i % 3) : 1.0f;
        if (s.transformed)
            for (QVector3D& p : t)
                p /= scale;
        Model* m = modelscene::addTriangles(t, float(i % 3) * 4 - 4, float(i % 2) * 4 - 2, true);
        if (s.mirrored && i % 2 == 1)
            m->mirror(0);
        if (s.transformed) {
            m->_m_scale = m->_m_scale * double(scale);
            if (s.turned)
                m->addRotationStep(2, turn);
            m->updateTransformedBox();
            m->dropToPlatform();
        }
        models.push_back(m);
    }
    if (s.lastHidden)
        models.back()->_m_visible = false;
    return models;
}

} // namespace

QStringList packAndCheck(const Scene& s, ScanShelf& scans)
{
    const Area area = areaOf(s);
    const std::vector<Model*> models = pileUp(s, scans);
    // The packers leave a hidden model alone: it is neither moved nor
    // counted, and what they place may stand over it.
    const bool hiddenStays = s.lastHidden && usesMargins(s.packing);
    const Footprint hiddenBefore = footprintOf(models.back());
    std::vector<Model*> laidOut = models;
    if (hiddenStays)
        laidOut.pop_back();
    const bool room = shelvesHold(laidOut, s);

    QString note;
    if (!packAndReadNote(s.packing, note))
        return {QStringLiteral("the packing did not end")};
    QStringList problems = problemsOf(laidOut, area, room, note, gapKeptBy(s));
    const Footprint hiddenAfter = footprintOf(models.back());
    if (hiddenStays && hiddenAfter.corners != hiddenBefore.corners)
        problems << QStringLiteral("the hidden model moved to ") + describe(int(models.size()) - 1, hiddenAfter);
    return problems;
}

namespace {

// The arrange entries make an undo step; the packers run without one.
bool recorded(Packing p)
{
    return !usesMargins(p);
}

std::vector<Footprint> footprintsOf(const std::vector<Model*>& models)
{
    std::vector<Footprint> out;
    for (Model* m : models)
        out.push_back(footprintOf(m));
    return out;
}

} // namespace

QStringList packTwiceAndUndo(const Scene& s, ScanShelf& scans)
{
    std::vector<std::vector<QVector2D>> first;
    QStringList problems;
    for (int run = 0; run < 2; ++run) {
        modelscene::clear();
        const std::vector<Model*> models = pileUp(s, scans);
        const std::vector<Footprint> piled = footprintsOf(models);
        runPacking(s.packing);
        if (!modelscene::waitForJobs())
            return {QStringLiteral("the packing did not end")};
        const std::vector<Footprint> packed = footprintsOf(models);
        for (size_t i = 0; i < packed.size(); ++i) {
            if (run == 0)
                first.push_back(packed[i].corners);
            else if (packed[i].corners != first[i])
                problems << QStringLiteral("the second run moved #%1 to %2").arg(i).arg(describe(int(i), packed[i]));
        }
        if (run == 1 || !recorded(s.packing))
            continue;
        ToolsProxy::getInstance()->undoOperation();
        const std::vector<Footprint> back = footprintsOf(models);
        for (size_t i = 0; i < back.size(); ++i)
            if ((back[i].lo - piled[i].lo).length() > 1e-3f || (back[i].hi - piled[i].hi).length() > 1e-3f)
                problems << QStringLiteral("undo left %1, piled at (%2, %3)")
                                .arg(describe(int(i), back[i]))
                                .arg(double(piled[i].lo.x()), 0, 'f', 1)
                                .arg(double(piled[i].lo.y()), 0, 'f', 1);
        // Redo lays the piles out again, as the first run did.
        ToolsProxy::getInstance()->redoOperation();
        if (!modelscene::waitForJobs())
            return {QStringLiteral("the redone packing did not end")};
        const std::vector<Footprint> redone = footprintsOf(models);
        for (size_t i = 0; i < redone.size(); ++i)
            if (redone[i].corners != first[i])
                problems << QStringLiteral("redo moved #%1 to %2").arg(i).arg(describe(int(i), redone[i]));
    }
    return problems;
}

QStringList packThenOpenOneMore(const Scene& s, ScanShelf& scans)
{
    const std::vector<Model*> models = pileUp(s, scans);
    runPacking(s.packing);
    if (!modelscene::waitForJobs())
        return {QStringLiteral("the packing did not end")};
    // What the packing left on the plate stays where it stands.
    const Area plate{-s.printer.width / 2, -s.printer.depth / 2, s.printer.width / 2, s.printer.depth / 2};
    std::vector<Model*> onPlate;
    std::vector<Footprint> before;
    for (Model* m : models) {
        Footprint f = footprintOf(m);
        if (inside(f, plate)) {
            onPlate.push_back(m);
            before.push_back(std::move(f));
        }
    }
    // Opened as the program opens a model: at the plate's middle, followed
    // by the unrecorded Default arrange.
    std::vector<Model*> all = models;
    all.push_back(modelscene::addTriangles(scans.scan(2, s.sizes.x(), false), 0, 0, true));
    WindowOpPara::getInstance()->setProgressText(QString());
    ToolsProxy::getInstance()->doOperation("autoLayout", "method", "Default", false);
    if (!modelscene::waitForJobs())
        return {QStringLiteral("the arrange after opening did not end")};
    // Those left beside the plate before count again where they still are.
    QStringList problems = problemsOf(all, plate, false, WindowOpPara::getInstance()->getProgressText(),
                                      0.9f * std::max(s.spacing, 0.5f));
    for (size_t i = 0; i < before.size(); ++i) {
        const Footprint after = footprintOf(onPlate[i]);
        if (after.corners != before[i].corners)
            problems << QStringLiteral("opening one more moved ") + describe(int(i), after);
    }
    return problems;
}

QStringList repackAroundTheUnselected(const Scene& s, ScanShelf& scans)
{
    const std::vector<Model*> models = pileUp(s, scans);
    std::vector<QVector3D> piles;
    for (Model* m : models)
        piles.push_back(m->_m_position);
    runPacking(s.packing);
    if (!modelscene::waitForJobs())
        return {QStringLiteral("the packing did not end")};
    // The first half stays selected and goes back onto its piles; the
    // second half, unselected, stands where the packing put it.
    const Area area = areaOf(s);
    std::vector<Footprint> kept;
    for (size_t i = 0; i < models.size(); ++i) {
        if (i < models.size() / 2) {
            models[i]->_m_position = piles[i];
            continue;
        }
        models[i]->_m_selected = false;
        kept.push_back(footprintOf(models[i]));
    }
    QString note;
    if (!packAndReadNote(s.packing, note))
        return {QStringLiteral("the second packing did not end")};
    QStringList problems = problemsOf(models, area, false, note, gapKeptBy(s));
    for (size_t k = 0; k < kept.size(); ++k) {
        const size_t i = models.size() / 2 + k;
        const Footprint after = footprintOf(models[i]);
        if (inside(kept[k], area) && after.corners != kept[k].corners)
            problems << QStringLiteral("the unselected ") + describe(int(i), after) + QStringLiteral(" moved");
    }
    return problems;
}

QStringList packWhileOneIsDeleted(const Scene& s, ScanShelf& scans)
{
    std::vector<Model*> models = pileUp(s, scans);
    std::vector<Model*> left = models;
    Model* deleted = left[3];
    left.erase(left.begin() + 3);
    const Area area = areaOf(s);
    const bool room = shelvesHold(left, s);
    // The packing waits behind a held job thread while the user deletes a
    // model it has already listed.
    JobThreadGate gate;
    if (!gate.close())
        return {QStringLiteral("the job thread could not be held")};
    WindowOpPara::getInstance()->setProgressText(QString());
    runPacking(s.packing);
    deleted->markDeleted();
    ModelSet::getInstance()->deleteMarkedModels();
    gate.open();
    if (!modelscene::waitForJobs())
        return {QStringLiteral("the packing did not end")};
    QStringList problems = problemsOf(left, area, room, WindowOpPara::getInstance()->getProgressText(), gapKeptBy(s));
    if (ModelSet::getInstance()->count() != int(left.size()))
        problems << QStringLiteral("%1 models left in the scene").arg(ModelSet::getInstance()->count());
    return problems;
}

} // namespace scanpacking
