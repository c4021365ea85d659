// The console's commands on the scene's models and supports.
#include "console/CmdLineParse.h"
#include "console/ConsoleLog.h"

#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/NumberText.h"
#include "core/SupportSetPort.h"
#include "jobs/TimingLog.h"
#include "scene/LoadedFileListModel.h"
#include "scene/WindowOpHub.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"
#include "tools/ToolsProxy.h"

#include <QMutexLocker>
#include <QVector3D>

#include <optional>

namespace {

// The model at a list index given as decimal text; null for anything else.
Model* modelAtIndexText(const QString& text, const std::vector<Model*>& models, int* index = nullptr)
{
    // Text that is no number becomes -1 and fails the range test below just as a typed negative
    // number does. The index is handed back even when the result is null, so the caller can name
    // it in a message.
    const int i = NumberText::toInt(text).value_or(-1);
    if (index)
        *index = i;
    return i >= 0 && size_t(i) < models.size() ? models[size_t(i)] : nullptr;
}

// The number in the field's text; nothing, and the console says which field,
// when the text is no number: a typed "abc" must not act on model 0.
template <typename T>
std::optional<T> consoleNumber(const QString& command, const QString& field, const QString& text,
                               std::optional<T> (*parse)(const QString&))
{
    const std::optional<T> value = parse(text);
    if (!value)
        qCWarning(consoleLog).noquote() << QStringLiteral("   Error: %1: %2; not run").arg(command, NumberText::notANumber(field, text));
    return value;
}

// The hole's parameters: the segment count and the last three are whole
// numbers, the others real ones.
bool holeParametersAreNumbers(const QString& command, const QStringList& parameters)
{
    for (int i = 0; i < parameters.size(); ++i) {
        const QString field = QStringLiteral("hole parameter %1").arg(i + 1);
        // i counts from 0 while the message counts from 1. With eight parameters, i = 0, 5, 6 and
        // 7 are parsed as whole numbers and 1 to 4 as real ones.
        const bool whole = i == 0 || i >= 5;
        const bool number = whole ? bool(consoleNumber(command, field, parameters.at(i), NumberText::toInt))
                                  : bool(consoleNumber(command, field, parameters.at(i), NumberText::toFloat));
        if (!number)
            return false;
    }
    return true;
}

// The three numbers of a point or direction from parts[first..first+2].
std::optional<QVector3D> consoleVector(const QString& command, const char* name, const QStringList& parts,
                                       int first)
{
    // parts must reach at least to first + 2, since at() needs a valid index; digHole_ makes sure
    // of that by counting the parts beforehand. The letter picked from "xyz" puts the component
    // into the warning, as in "point y".
    float xyz[3];
    for (int i = 0; i < 3; ++i) {
        const QString field = QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(QLatin1Char("xyz"[i]));
        const std::optional<float> value = consoleNumber(command, field, parts.at(first + i), NumberText::toFloat);
        if (!value)
            return std::nullopt;
        xyz[i] = *value;
    }
    return QVector3D(xyz[0], xyz[1], xyz[2]);
}

} // namespace

bool CmdLineParse::expectParts_(const QString& command, const QString& value, int count, bool orMore,
                                const QString& form)
{
    // Splitting an empty text yields one empty part, so that case is set to 0 by hand. Otherwise
    // just the commas matter: "1,,3" has three parts, and whether each is a number is left to the
    // caller.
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
    // The word "all" is compared first, as it would otherwise fail the number check. It goes out
    // as a signal, while a single index is deleted by a direct call.
    if (value == QLatin1String("all"))
        emit list->requestClear();
    else if (const std::optional<int> index =
                 consoleNumber(QStringLiteral("@removeFile"), QStringLiteral("model index"), value, NumberText::toInt))
        list->deleteModelByIndex(*index);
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
    // This check keeps two messages apart: "abc" stops here with consoleNumber's warning, while 9
    // with three models loaded goes on and is reported below as an invalid index, next to the
    // model count.
    if (!consoleNumber(QStringLiteral("@showOpendFileName"), QStringLiteral("model index"), value, NumberText::toInt))
        return;
    int index = 0;
    if (const Model* model = modelAtIndexText(value, models, &index))
        qCInfo(consoleLog) << "model name:" << model->_m_name;
    else
        qCWarning(consoleLog) << "invalid index" << index << "  current model number" << int(models.size());
}

void CmdLineParse::selectModel_(const QString& value)
{
    if (!consoleNumber(QStringLiteral("@selectModel"), QStringLiteral("model index"), value, NumberText::toInt))
        return;
    if (Model* model = modelAtIndexText(value, ModelSet::getInstance()->models()))
        WindowOpHub::getInstance()->setCurrentModel(true, model);
}

// partType -1 counts every part.
void CmdLineParse::logSupportCount_(const char* label, int partType)
{
    int count = 0;
    for (SupportGroup* group : SupportSetPort::instance()->supportGroups) {
        // Each group's parts are counted under that group's own mutex, which is released before
        // the next group is locked. If parts change meanwhile, the sum is no snapshot of all
        // groups at one moment.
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
    // The placement is counted from the end, so the hole parameters may grow beyond seven. With 15
    // parts, first is 8: parts 0 to 7 are parameters, 8 is the model index, 9 to 11 the point and
    // 12 to 14 the direction.
    const int first = parts.size() - placement;
    const QString command = QStringLiteral("@digHole");
    if (!holeParametersAreNumbers(command, parts.mid(0, first)))
        return;
    const std::optional<int> index = consoleNumber(command, QStringLiteral("model index"), parts.at(first), NumberText::toInt);
    if (!index)
        return;
    const std::optional<QVector3D> point = consoleVector(command, "point", parts, first + 1);
    // The direction is read only once the point is good, so the one test below covers both and a
    // bad point gives a single warning.
    const std::optional<QVector3D> direction = point ? consoleVector(command, "direction", parts, first + 4) : std::nullopt;
    if (!direction)
        return;
    // Every number has been parsed by now, so mistyped text never gets as far as the operation.
    // The model is looked up later: with an index outside the list, this call has already been
    // made.
    runOperation_(QStringLiteral("digHole"), QStringLiteral("params"), parts.mid(0, first).join(QLatin1Char(',')));

    WindowOpHub* view = WindowOpHub::getInstance();
    view->hoveredFaceIndex = *index;
    Model* model = modelAtIndexText(parts.at(first), ModelSet::getInstance()->models());
    if (!model) {
        qCWarning(consoleLog) << "Error!   digHole,invalid index";
        return;
    }
    view->currentModel = model;
    // The drill takes the model under the mouse, as after a click.
    view->hoveredModel = model;
    view->pickPoint = *point;
    view->pickNormal = *direction;
    // The model, point and direction are not arguments here but are left in the fields of
    // WindowOpHub, so they must be set before this call.
    runOperation_(QStringLiteral("digHole"), QString(), QString());
    waitForJobs_(QStringLiteral("digHole"));
    printInterval(QStringLiteral("digHole"));
}
