// The console's commands on the scene's models and supports.
#include "console/CmdLineParse.h"
#include "console/ConsoleLog.h"

#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/SupportSetPort.h"
#include "jobs/TimingLog.h"
#include "scene/LoadedFileListModel.h"
#include "scene/WindowOpHub.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"
#include "tools/ToolsProxy.h"

#include <QMutexLocker>

namespace {

// The model at a list index given as decimal text; null for anything else.
Model* modelAtIndexText(const QString& text, const std::vector<Model*>& models, int* index = nullptr)
{
    const int i = text.toInt();
    if (index)
        *index = i;
    return i >= 0 && size_t(i) < models.size() ? models[size_t(i)] : nullptr;
}

} // namespace

bool CmdLineParse::expectParts_(const QString& command, const QString& value, int count, bool orMore,
                                const QString& form)
{
    const int parts = value.isEmpty() ? 0 : value.split(QLatin1Char(',')).size();
    if (parts == count || (orMore && parts > count))
        return true;
    qCWarning(consoleLog)
        << QStringLiteral("   Error: %1 expects %2%3 comma-separated value(s) (%4) but got %5: \"%6\"; not run")
               .arg(command)
               .arg(orMore ? QStringLiteral("at least ") : QString())
               .arg(count)
               .arg(form)
               .arg(parts)
               .arg(value);
    return false;
}

void CmdLineParse::removeFile_(const QString& value)
{
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    if (value == QLatin1String("all"))
        emit list->requestClear();
    else
        list->deleteModelByIndex(value.toInt());
}

void CmdLineParse::showOpenedFileName_(const QString& value)
{
    const std::vector<Model*> models = ModelSet::getInstance()->models();
    if (value == QLatin1String("all")) {
        qCInfo(consoleLog) << "=======loaded file name";
        for (size_t i = 0; i < models.size(); ++i)
            qCInfo(consoleLog) << int(i) << models[i]->_m_name;
        return;
    }
    int index = 0;
    if (const Model* model = modelAtIndexText(value, models, &index))
        qCInfo(consoleLog) << "model name:" << model->_m_name;
    else
        qCWarning(consoleLog) << "invalid index" << index << "  current model number" << int(models.size());
}

void CmdLineParse::selectModel_(const QString& value)
{
    if (Model* model = modelAtIndexText(value, ModelSet::getInstance()->models()))
        WindowOpHub::getInstance()->setCurrentModel(true, model);
}

// partType -1 counts every part.
void CmdLineParse::logSupportCount_(const char* label, int partType)
{
    int count = 0;
    for (SupportGroup* group : SupportSetPort::instance()->supportGroups) {
        QMutexLocker lock(&group->mutex);
        for (const SupportPart* part : group->parts)
            count += partType < 0 || part->type == partType ? 1 : 0;
    }
    qCInfo(consoleLog) << label << count;
}

// The value is the recorder's form: the drain-hole parameters (at least
// seven), then the model index, the hole point x, y, z and the direction
// x, y, z.
void CmdLineParse::digHole_(const QString& value)
{
    printInterval(QStringLiteral("ms"), true);
    const int placement = 7;
    const int minimumParameters = 7;
    if (!expectParts_(QStringLiteral("@digHole"), value, minimumParameters + placement, true,
                      QStringLiteral("hole parameters,model index,x,y,z,direction x,y,z")))
        return;
    const QStringList parts = value.split(QLatin1Char(','));
    const int first = parts.size() - placement;
    runOperation_(QStringLiteral("digHole"), QStringLiteral("params"), parts.mid(0, first).join(QLatin1Char(',')));

    WindowOpHub* view = WindowOpHub::getInstance();
    int index = 0;
    view->hoveredFaceIndex = parts.at(first).toInt();
    Model* model = modelAtIndexText(parts.at(first), ModelSet::getInstance()->models(), &index);
    if (!model) {
        qCWarning(consoleLog) << "Error!   digHole,invalid index";
        return;
    }
    view->currentModel = model;
    // The drill takes the model under the mouse, as after a click.
    view->hoveredModel = model;
    view->pickPoint = QVector3D(parts.at(first + 1).toFloat(), parts.at(first + 2).toFloat(),
                                parts.at(first + 3).toFloat());
    view->pickNormal = QVector3D(parts.at(first + 4).toFloat(), parts.at(first + 5).toFloat(),
                                 parts.at(first + 6).toFloat());
    runOperation_(QStringLiteral("digHole"), QString(), QString());
    waitForJobs_(QStringLiteral("digHole"));
    printInterval(QStringLiteral("digHole"));
}
