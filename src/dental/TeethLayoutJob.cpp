/*
 * Runs the arch layout from the scene's models to their final positions. layout() bakes the models
 * and builds the raster, prepares footprints, sorted lists and arch pairs, then tries one or two
 * placement passes that leave their result in rows and alongX. applyLayout_() turns those cells
 * back into rotations and shifts on the GUI thread and parks the models left over. The lists refer
 * to items and pairs by index, so these must stay unchanged until the result is applied.
 */
#include "dental/TeethLayoutJob.h"

#include <QMatrix3x3>
#include <QMatrix4x4>
#include <QMutexLocker>
#include <QQuaternion>

#include <cmath>
#include <set>

#include "core/Box2f.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ViewStatePort.h"
#include "dental/TeethLayoutOp.h"
#include "geometry/ConvexHull2D.h"
#include "jobs/GuiThreadCall.h"
#include "layout/LayoutGrid.h"
#include "layout/LayoutRandom.h"
#include "layout/LayoutTarget.h"
#include "settings/CurrentMachinePara.h"

namespace {

float degrees(float radians)
{
    return float(double(radians) * 180.0 / M_PI);
}

} // namespace

// The negated comparison also catches NaN, for which spacing <= 0 would be false; infinity needs
// the second test.
TeethLayoutJob::TeethLayoutJob(TeethLayoutOp* owner, float spacingMm, const QString& methodText)
    : op(owner), spacing(spacingMm), method(methodText), hull(new ConvexHull2D())
{
    // The raster cell is a fraction of the spacing: it must not be 0.
    if (!(spacing > 0.0f) || !std::isfinite(spacing))
        spacing = TeethLayoutOp::defaultSpacing;
    name = QStringLiteral("teethLayoutJob");
    setObjectName(name);
    reportProgress = true;
    progress = -1.0f;
    deleteWhenRemoved = true;
}

TeethLayoutJob::~TeethLayoutJob() = default;

void TeethLayoutJob::exec()
{
    layout();
}

void TeethLayoutJob::layout()
{
    collectItems_();
    if (grid && grid->isValid()) {
        traceFootprints_();
        sortItems_();
        pairFullArches_();
        sortPairs_();
        // Both passes share this value, so the second one starts from the area the first has
        // reached. A pass along Y swaps the plate's columns and rows.
        int bestArea = 0;
        const auto pass = [&](bool passAlongX) {
            passCols = passAlongX ? plateCols : plateRows;
            passRows = passAlongX ? plateRows : plateCols;
            passLastCol = passCols - 1;
            layoutPass_(bestArea, passAlongX);
        };
        if (method == QLatin1String("X-Side")) {
            pass(true);
        } else if (method == QLatin1String("Y-Side")) {
            pass(false);
        } else {
            pass(true);
            pass(false);
        }
    } else {
        // No usable raster: every model counts as not placed.
        for (ToothLayoutItem& item : items)
            item.kind = ToothItemKind::Outside;
    }
    // The panels read the placements on the GUI thread without a lock, so
    // the models are moved there; the job waits for it.
    callOnGuiThread([this] { applyLayout_(); });
    emit ViewStatePort::instance()->updateRequestSig();

    // collectItems_() appends to items without clearing it, so a second call of layout() would see
    // each model twice if the lists were kept.
    items.clear();
    for (std::vector<int>* list : {&fullByLength, &fullByDepth, &archByLength, &archByDepth, &smallByLength,
                                   &smallByDepth, &pairsByDepthY, &pairsByDepthX})
        list->clear();
    pairs.clear();
    rows.clear();
    stamps.clear();
    grid.reset();
}

void TeethLayoutJob::collectItems_()
{
    // Spacing 2 gives a cell of 0.9 and a sample step of 0.855, which stays just below one cell.
    cellSize = float(0.45 * double(spacing));
    sampleStep = float(0.95 * double(cellSize));
    for (Model* model : ModelSet::getInstance()->models()) {
        if (model->_m_deleted)
            continue;
        // Baked so that the footprint is the mesh as placed; the re-place
        // marker stays, a layout is no edit of the mesh.
        LayoutTarget(model).bake();
        ToothLayoutItem item;
        item.model = model;
        items.push_back(std::move(item));
    }
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    plateWidth = float(machine->machineWidth);
    plateDepth = float(machine->machineDepth);
    // The raster is a square on the longer plate side, so it has room for the pass with swapped
    // axes too. A width of 100 with cells of 0.9 gives int(113.1) = 113 columns.
    const float m = std::max(plateWidth, plateDepth);
    grid.reset(new LayoutGrid(-m / 2, -m / 2, m / 2, m / 2, cellSize, 0));
    plateCols = int(plateWidth / cellSize + 2);
    plateRows = int(plateDepth / cellSize + 2);
    alongX = true;
}

void TeethLayoutJob::applyLayout_()
{
    // After two passes these fields still hold the sizes of the last one run, so they are set
    // again from alongX.
    passCols = alongX ? plateCols : plateRows;
    passRows = alongX ? plateRows : plateCols;
    passLastCol = passCols - 1;

    Box2f extent;
    std::set<Model*> placed;
    // The render pass draws the models at their placements as they move.
    const auto place = [&](Model* model, const QMatrix4x4& m) {
        QMutexLocker frame(&ViewStatePort::renderMutex());
        QMutexLocker lock(&model->_m_mutex);
        QMatrix3x3 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r(i, j) = m(i, j);
        // The turn goes into the mesh and the shift into the position. x and y start from 0 so
        // that the old place does not add to the new one.
        model->_m_position.setX(0);
        model->_m_position.setY(0);
        model->_m_mesh.rotate(QQuaternion::fromRotationMatrix(r));
        const QVector3D origin = m.map(QVector3D(0, 0, 0));
        model->_m_position += QVector3D(origin.x(), origin.y(), 0);
        model->recenterMeshZ();
        extent.extend((model->_m_position + model->_m_boxMin).toVector2D());
        extent.extend((model->_m_position + model->_m_boxMax).toVector2D());
        placed.insert(model);
    };

    int top = passRows - 1;
    for (const ToothLayoutRow& row : rows) {
        // Rows are stacked from the top down, and a row's topRow lands one cell below top. With
        // top 112, topRow 20 and depth 22, e is 91 and the next row starts from top 90.
        const int e = top - row.topRow - 1;
        for (const ToothLayoutEntry& entry : row.entries) {
            QMatrix4x4 base;
            if (!alongX)
                base.rotate(90.0f, 0, 0, 1);
            base.translate(0, e * cellSize);
            base.translate(entry.col * cellSize, entry.row * cellSize);
            if (!entry.isPair) {
                const ToothLayoutItem& item = items[size_t(entry.index)];
                QMatrix4x4 m = base;
                m.rotate(degrees(entry.useX ? item.angle[entry.orient] : item.angle[2 + entry.orient]), 0, 0, 1);
                place(item.model, m);
                continue;
            }
            const ArchPair& pair = pairs[size_t(entry.index)];
            const ToothLayoutItem& first = items[size_t(pair.first)];
            const ToothLayoutItem& second = items[size_t(pair.second)];
            QMatrix4x4 m = base;
            m.rotate(degrees(entry.useX ? pair.angleX : pair.angleY), 0, 0, 1);
            m.translate(pair.shift.x(), pair.shift.y());
            // Copied before the first arch's own turn is added, because the second shares just the
            // pair's turn and shift.
            QMatrix4x4 m2 = m;
            m.rotate(degrees(first.angle[0]), 0, 0, 1);
            place(first.model, m);
            m2.translate(pair.offset.x(), pair.offset.y());
            m2.rotate(degrees(second.angle[1]), 0, 0, 1);
            place(second.model, m2);
        }
        top -= row.depth;
    }

    // X-Side centres in x and puts the rear edge half a cell inside the plate: depth 100, cell 0.9
    // and maxY 60 shift y by 49.55 - 60 = -10.45. Y-Side does the same with the left edge.
    QVector2D shift;
    if (!placed.empty()) {
        if (method == QLatin1String("X-Side"))
            shift = QVector2D(-(extent.minX + extent.maxX) / 2, (plateDepth / 2 - cellSize / 2) - extent.maxY);
        else if (method == QLatin1String("Y-Side"))
            shift = QVector2D((cellSize / 2 - plateWidth / 2) - extent.minX, -(extent.minY + extent.maxY) / 2);
        else
            shift = QVector2D(-(extent.minX + extent.maxX) / 2, -(extent.minY + extent.maxY) / 2);
    }
    for (Model* model : placed) {
        QMutexLocker frame(&ViewStatePort::renderMutex());
        QMutexLocker lock(&model->_m_mutex);
        model->_m_position += QVector3D(shift.x(), shift.y(), 0);
        model->setBufferDirty(true);
    }
    for (const ToothLayoutItem& item : items) {
        if (placed.count(item.model))
            continue;
        Model* model = item.model;
        QMutexLocker frame(&ViewStatePort::renderMutex());
        QMutexLocker lock(&model->_m_mutex);
        const float r = LayoutRandom::shared().nextUnit();
        // Parking is beside the shorter plate side: with width 80 and a model 12 wide, x becomes
        // 40 + 10 + 6 = 56. Equal sides take the other branch.
        if (plateWidth < plateDepth) {
            model->_m_position.setX(plateWidth / 2 + 10 + (model->_m_boxMax.x() - model->_m_boxMin.x()) / 2);
            model->_m_position.setY(r * plateDepth - plateDepth / 2);
        } else {
            model->_m_position.setX(r * plateWidth - plateWidth / 2);
            model->_m_position.setY(-plateDepth / 2 - 10 - (model->_m_boxMax.y() - model->_m_boxMin.y()) / 2);
        }
        model->setBufferDirty(true);
    }
}

void TeethLayoutJob::teethLayoutJobDone_Slot(void* dat)
{
    // A failed run first brings the progress to 1 if it is not there yet, then shows the error; a
    // good run resets both displays. dat must be the TeethLayoutJob pointer itself, as the cast
    // from void* adjusts nothing.
    if (!errorText.isEmpty()) {
        if (reportProgress && std::abs(progress - 1.0f) >= 0.01f) {
            progress = 1.0f;
            emit pogressSig(1.0f);
        }
        if (reportProgress)
            emit infoSig(errorText);
    } else if (reportProgress) {
        emit pogressSig(0.0f);
        emit infoSig(QString());
    }
    static_cast<TeethLayoutJob*>(dat)->deleteLater();
}
