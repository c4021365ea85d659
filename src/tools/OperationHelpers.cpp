/*
 * Chooses which models a request acts on, reads its numbers, and brings placement, clipping planes
 * and panels up to date afterwards. The functions keep no state of their own: they read the scene
 * from ModelSet and the current model from the view, and write their results to the caller, the
 * models or the view. The last two form a pair that must agree on one text format.
 */
#include "tools/OperationHelpers.h"

#include "core/GuiRenderLock.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/NumberText.h"
#include "jobs/OperationRecord.h"
#include "core/ModelPanelPort.h"
#include "settings/ModelListPort.h"
#include "core/ViewStatePort.h"
#include "tools/ToolsLog.h"

#include <QDebug>
#include <QMutexLocker>
#include <QStringList>

#include <cfloat>

std::optional<double> requestNumber(const char* operation, const QString& field, const QString& text)
{
    if (text.trimmed().isEmpty())
        return 0.0;
    // Read as a float, as the panels' numbers always were.
    if (const std::optional<float> value = NumberText::toFloat(text))
        return double(*value);
    qCWarning(toolsLog).noquote() << QStringLiteral("%1 not run: %2").arg(QLatin1String(operation), NumberText::notANumber(field, text));
    return std::nullopt;
}

bool isLiveModel(Model* model)
{
    // The set lookup comes before the flag is read, because the pointer of a removed model must
    // not be followed.
    return model && ModelSet::getInstance()->contains(model) && !model->_m_deleted;
}

bool collectTargetModels(Model* model, QVector<Model*>& out)
{
    out.clear();
    const std::vector<Model*> scene = ModelSet::getInstance()->models();
    // With A and B selected, passing A yields both, while passing an unselected C yields C alone.
    // The selected flag is read only after the lookup succeeds.
    if (!model || (ModelSet::getInstance()->contains(model) && model->_m_selected)) {
        // A deleted model stays in the set while a job holds it; it is no
        // longer the user's to act on.
        for (Model* m : scene) {
            if (m->_m_selected && !m->_m_deleted)
                out.append(m);
        }
    } else if (ModelSet::getInstance()->contains(model) && !model->_m_deleted) {
        out.append(model);
    }
    return true;
}

bool hasSeveralTargets()
{
    const std::vector<Model*> scene = ModelSet::getInstance()->models();
    Model* current = ViewStatePort::instance()->currentModel;
    // A live, unselected current model would be the single target in collectTargetModels, whatever
    // else is selected.
    if (current && ModelSet::getInstance()->contains(current) && !current->_m_deleted && !current->_m_selected)
        return false;
    int selected = 0;
    for (Model* m : scene)
        selected += m->_m_selected && !m->_m_deleted ? 1 : 0;
    return selected > 1;
}

void parseModelIndexList(const QString& text, QVector<Model*>& out)
{
    out.clear();
    const QStringList parts = text.split(QLatin1Char(','));
    for (const QString& part : parts) {
        // toInt gives 0 for an empty or unreadable part, so such a part looks up id 0. An id given
        // twice is appended twice.
        if (Model* m = ModelSet::getInstance()->getModelById(part.toInt()))
            out.append(m);
    }
}

void selectedModelIdsText(QString& out)
{
    out.clear();
    const std::vector<Model*> scene = ModelSet::getInstance()->models();
    if (ModelListPort::instance()->getSelectAll()) {
        QStringList ids;
        for (Model* m : scene)
            ids << QString::number(m->_m_id);
        out = ids.join(QLatin1Char(','));
        return;
    }
    Model* current = ViewStatePort::instance()->currentModel;
    if (current && ModelSet::getInstance()->contains(current))
        out = QString::number(current->_m_id);
}

QVector3D modelsBoxCentre(const QVector<Model*>& models)
{
    if (models.isEmpty())
        return QVector3D(0, 0, 0);
    // The inverted start values let the first model set both limits.
    float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (Model* m : models) {
        const float centre[3] = {m->_m_position.x(), m->_m_position.y(), m->_m_position.z() + m->_m_lift};
        const double scale[3] = {m->_m_scale.x, m->_m_scale.y, m->_m_scale.z};
        for (int axis = 0; axis < 3; ++axis) {
            // With centre 10, size 20 and scale 1.5 the half is 15, so the box spans -5 to 25 on
            // this axis.
            const float half = 0.5f * m->_m_boxSize[axis] * float(scale[axis]);
            lo[axis] = std::min(lo[axis], centre[axis] - half);
            hi[axis] = std::max(hi[axis], centre[axis] + half);
        }
    }
    return QVector3D((lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2);
}

namespace {

// A ratio at the end of its range puts the plane outside the scene.
float planeHeight(float sceneHeight, float ratio, float outsideRatio, bool atEnd)
{
    const float used = atEnd ? outsideRatio : ratio;
    return float(double(sceneHeight * used) + 0.00001);
}

} // namespace

void refreshViewAfterTransform()
{
    ViewStatePort* view = ViewStatePort::instance();
    // The height is renewed before it is read, as both planes are computed from it.
    view->updateMaxVisibleHeight();
    const float height = view->maxVisibleHeight;
    const float bottom = float(view->bottomVisibleHeight_Ratio);
    const float top = float(view->topVisibleHeight_Ratio);
    // At height 100, a bottom ratio of 0 gives about -100 and a top ratio of 1 about 200, both
    // outside the range 0 to 100, while a ratio of 0.5 gives about 50.
    view->bottomVisibleHeight = planeHeight(height, bottom, -1.0f, bottom == 0.0f || bottom == 1.0f);
    view->topVisibleHeight = planeHeight(height, top, 2.0f, top == 1.0f);
    ModelPanelPort::instance()->updateCurrentModel(nullptr);
    emit view->updateRequestSig();
}

void seatModelOnPlate(Model* model)
{
    model->updateTransformedBox();
    // A box minimum of -12.5 puts the model at Z 12.5. The minimum is read after the box is
    // renewed, or the old rotation or scale would decide the height.
    model->_m_position.setZ(-model->_m_boxMin.z());
    model->resetSlicePreprocess(true);
}

void settleEditedPlacement(Model* model, bool keepPlacement)
{
    // A frame holds the render mutex while it draws the model: it sees the
    // placement before the move or after it, never a mesh recentred and its
    // position not yet moved. A view handler that ends here holds it already.
    GuiRenderLock frame;
    // The render lock is taken first, then the model's own. The box must be measured before the
    // mesh is centred on it.
    QMutexLocker lock(&model->_m_mutex);
    model->updateBoundingBox();
    model->recenterMesh(keepPlacement);
    if (!keepPlacement)
        model->dropToPlatform();
    model->setBufferDirty(true);
}

bool sameTargets(const OperationRecord& a, const OperationRecord& b)
{
    return a.modelSerial == b.modelSerial && a.modelSerials == b.modelSerials;
}

QString savePerModel(const QVector<Model*>& models, const std::function<Vec3d(Model*)>& value)
{
    QStringList entries;
    for (Model* m : models) {
        const Vec3d v = value(m);
        // 17 significant digits let a double survive the trip through text unchanged.
        entries << QStringLiteral("%1:%2,%3,%4").arg(m->_m_serial).arg(v.x, 0, 'g', 17).arg(v.y, 0, 'g', 17).arg(v.z, 0, 'g', 17);
    }
    return entries.join(QLatin1Char(';'));
}

QHash<quint64, Vec3d> parseSavedPerModel(const QString& text)
{
    QHash<quint64, Vec3d> saved;
    for (const QString& entry : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList serialAndValue = entry.split(QLatin1Char(':'));
        const QStringList v = serialAndValue.value(1).split(QLatin1Char(','));
        // Malformed entries are skipped: from "7:1,2,3;8:4,5" only serial 7 is kept. A repeated
        // serial keeps its last value.
        if (serialAndValue.size() == 2 && v.size() == 3)
            saved.insert(serialAndValue.at(0).toULongLong(), Vec3d(v.at(0).toDouble(), v.at(1).toDouble(), v.at(2).toDouble()));
    }
    return saved;
}
