#include "layout/CutOp.h"

#include <QMutexLocker>
#include <QStringList>

#include "core/GuiRenderLock.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ScreenPicking.h"
#include "core/ViewStatePort.h"
#include "geometry/PlaneCutModel.h"
#include "scene/LoadedFileListModel.h"
#include "settings/GlobalParaPort.h"
#include "tools/OperationHelpers.h"

namespace {

// Fields of the text before the plane's points and the ids.
constexpr int requestFields = 6;
constexpr int firstIdField = 15;

float number(const QString& text)
{
    bool ok = false;
    const float v = text.toFloat(&ok);
    return ok ? v : 0.0f;
}

} // namespace

CutOp* CutOp::getInstance()
{
    static CutOp* instance = new CutOp();
    return instance;
}

CutOp::CutOp() : ToolsBase(QStringLiteral("cut")) {}

bool CutOp::gatherOperation(OperationRecord& record, QString, QString value)
{
    record.text = value;
    record.type = operationType;
    record.model = LoadedFileListModel::getInstance()->bSelectAll ? nullptr : ViewStatePort::instance()->currentModel;
    record.extraValue.real = GlobalParaPort::instance()->getCutKeepOrignalModel() ? 1.0 : 0.0;
    return true;
}

bool CutOp::planeFromFields_(const QStringList& fields, QVector3D points[3]) const
{
    bool isInt = false;
    int type = fields.at(0).toInt(&isInt);
    if (!isInt)
        type = 0;
    const float c = number(fields.at(1));
    switch (type) {
    case 0:
        points[0] = QVector3D(c, -100, 0), points[1] = QVector3D(c, 100, 0), points[2] = QVector3D(c, 0, 100);
        return true;
    case 1:
        points[0] = QVector3D(-100, c, 0), points[1] = QVector3D(100, c, 0), points[2] = QVector3D(0, c, 100);
        return true;
    case 2:
        points[0] = QVector3D(-100, 0, c), points[1] = QVector3D(100, 0, c), points[2] = QVector3D(0, 100, c);
        return true;
    default:
        break;
    }
    const ViewStatePort* view = ViewStatePort::instance();
    const double r = view->devicePixelRatio, w = view->viewportWidth, h = view->viewportHeight;
    if (!(w > 0.0) || !(h > 0.0))
        return false;
    auto ndc = [&](float x, float y, double& nx, double& ny) {
        nx = double(float(2.0 * r * x / w - 1.0));
        ny = double(float(2.0 * (h - r * y - 1.0) / h - 1.0));
    };
    double nx, ny;
    ndc(number(fields.at(2)), number(fields.at(3)), nx, ny);
    screenToRay(nx, ny, &points[0], &points[1]);
    ndc(number(fields.at(4)), number(fields.at(5)), nx, ny);
    screenToWorld(nx, ny, &points[2]);
    return true;
}

QVector<Model*> CutOp::recordedTargets_(const OperationRecord& record, const QStringList& fields) const
{
    QVector<Model*> targets;
    ModelSet* scene = ModelSet::getInstance();
    for (int i = firstIdField; i < fields.size(); ++i) {
        Model* model = scene->getModelById(fields.at(i).toInt());
        if (!model)
            continue;
        // Ids are handed out again: the model must be the one first cut.
        const int k = i - firstIdField;
        if (k < record.modelSerials.size() && record.modelSerials.at(k) != model->_m_serial)
            continue;
        targets.append(model);
    }
    return targets;
}

void CutOp::redo(OperationRecord& record)
{
    const QStringList fields = record.text.split(QLatin1Char(','));
    if (fields.size() < requestFields || (fields.size() > requestFields && fields.size() < firstIdField))
        return;
    QVector3D points[3];
    QVector<Model*> targets;
    const bool firstRun = fields.size() == requestFields;
    if (firstRun) {
        if (!planeFromFields_(fields, points))
            return;
        // A target that left the scene is not replaced by the selection.
        if (!record.model || record.liveModel())
            collectTargetModels(record.liveModel(), targets);
    } else {
        for (int k = 0; k < 9; ++k)
            points[k / 3][k % 3] = number(fields.at(requestFields + k));
        targets = recordedTargets_(record, fields);
    }
    if (targets.isEmpty())
        return;
    if (firstRun) {
        // Nine digits give every float back as it was: a redo cuts by the
        // very plane the first run cut by, not by one a few digits off.
        QStringList extended = fields;
        for (const QVector3D& p : points)
            for (int axis = 0; axis < 3; ++axis)
                extended << QString::number(double(p[axis]), 'g', 9);
        for (Model* model : qAsConst(targets))
            extended << QString::number(model->_m_id);
        record.text = extended.join(QLatin1Char(','));
        record.models = targets;
        record.bindModelSerials();
    }
    QVector<int> historyBefore;
    for (Model* model : qAsConst(targets))
        historyBefore.append(model->_m_cutOutGroups.size());
    forgetUncutOfGoneModels_();
    PlaneCutModel cutter;
    {
        // The cut bakes each target's turn and scale, rewrites its mesh and
        // box, and drops or copies its supports, all of which the frames
        // draw: under the render mutex, which a cut drawn in the view holds
        // already. Nothing in it waits for a frame (a pending clear of the
        // supports is run here by the bake), and the list and the view are
        // told only after it.
        GuiRenderLock frame;
        cutter.cut(targets, points[0], points[1], points[2], record.extraValue.real != 0.0);
    }
    for (int i = 0; i < targets.size(); ++i) {
        Model* model = targets.at(i);
        if (model->_m_cutOutGroups.size() <= historyBefore.at(i))
            continue;
        QVector<quint64> serials;
        for (Model* part : model->_m_cutOutGroups.last())
            serials.append(part ? part->_m_serial : 0);
        partSerials_[model->_m_serial].append(serials);
        uncut_[model->_m_serial].push_back(cutter.takeUncut(model));
    }
    emit LoadedFileListModel::getInstance()->requestSyncWithModelSet();
}

void CutOp::forgetUncutOfGoneModels_()
{
    const ModelSet* scene = ModelSet::getInstance();
    for (auto it = uncut_.begin(); it != uncut_.end();)
        it = scene->getModelBySerial(it->first) ? std::next(it) : uncut_.erase(it);
}

void CutOp::removePart_(Model* part, quint64 serial) const
{
    if (part && ModelSet::getInstance()->contains(part, serial))
        LoadedFileListModel::getInstance()->deleteModelbyUniqueName(part->_m_displayName);
}

void CutOp::undo(OperationRecord& record)
{
    const QStringList fields = record.text.split(QLatin1Char(','));
    for (Model* model : recordedTargets_(record, fields)) {
        QVector<QVector<quint64>>& serialStack = partSerials_[model->_m_serial];
        const QVector<quint64> serials = serialStack.isEmpty() ? QVector<quint64>() : serialStack.last();
        auto serialOf = [&serials](int k) { return k < serials.size() ? serials.at(k) : quint64(0); };
        std::vector<std::unique_ptr<CutModelSnapshot>>& uncutStack = uncut_[model->_m_serial];
        const auto popUncut = [&uncutStack]() {
            std::unique_ptr<CutModelSnapshot> last;
            if (!uncutStack.empty()) {
                last = std::move(uncutStack.back());
                uncutStack.pop_back();
            }
            return last;
        };
        if (!model->_m_cutOutGroups.isEmpty() && model->_m_cutOutGroups.last().size() == 2) {
            // A cut that kept the model whole: its two parts go.
            const QVector<Model*> parts = model->_m_cutOutGroups.takeLast();
            if (!serialStack.isEmpty())
                serialStack.removeLast();
            popUncut();
            for (int k = 0; k < parts.size(); ++k)
                removePart_(parts.at(k), serialOf(k));
            continue;
        }
        bool restored = false;
        {
            // The frames draw the mesh and placement put back here. The
            // parts leave through the list, as any deleted model does, after
            // it.
            GuiRenderLock frame;
            QMutexLocker lock(&model->_m_mutex);
            restored = model->_m_mesh.restoreFromSimpleVertex(&model->_m_cutBackups);
            if (restored) {
                // The model exactly as the cut found it where it can be,
                // else the restored mesh recentred where the model stands.
                const std::unique_ptr<CutModelSnapshot> uncut = popUncut();
                if (!uncut || !uncut->restore(*model)) {
                    model->updateBoundingBox();
                    model->recenterMesh(true);
                }
                model->setBufferDirty(true);
                model->resetSlicePreprocess(true);
            }
        }
        if (!restored || model->_m_cutOutGroups.isEmpty())
            continue;
        const QVector<Model*> parts = model->_m_cutOutGroups.takeLast();
        if (!serialStack.isEmpty())
            serialStack.removeLast();
        if (!parts.isEmpty())
            removePart_(parts.first(), serialOf(0));
    }
    emit ViewStatePort::instance()->updateRequestSig();
}
