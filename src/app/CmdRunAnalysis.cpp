#include "app/CmdRunAnalysis.h"

#include "app/AppLog.h"

#include <QProcess>
#include <QStringList>

CmdRunAnalysis::CmdRunAnalysis()
{
    registerCommand(QStringLiteral("wmic"), [this](const QString& command) { return runSystemQuery(command); });
}

void CmdRunAnalysis::registerCommand(const QString& name, Handler handler)
{
    handlers.insert(name, std::move(handler));
}

QString CmdRunAnalysis::run(const QString& command) const
{
    const QString name = command.split(QLatin1Char(' ')).first();
    const auto found = handlers.constFind(name);
    if (found == handlers.constEnd())
        return QString();
    return found.value()(command);
}

QString CmdRunAnalysis::cleanQueryOutput(const QString& command, QString output)
{
    // A command ending with a space has an empty last word: no heading to drop.
    const QString heading = command.split(QLatin1Char(' ')).last();
    if (!heading.isEmpty())
        output.remove(heading, Qt::CaseInsensitive);
    output.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QLatin1Char('-'));
    return output.simplified();
}

QString CmdRunAnalysis::runSystemQuery(const QString& command) const
{
    QStringList arguments = QProcess::splitCommand(command);
    if (arguments.isEmpty())
        return QString();
    const QString program = arguments.takeFirst();
    QProcess process;
    process.start(program, arguments, QIODevice::ReadWrite);
    if (!process.waitForStarted())
        return QString();
    // A query that hangs must not hang its caller with it.
    if (!process.waitForFinished(queryTimeoutMs)) {
        qCWarning(appLog) << "system query did not finish within" << queryTimeoutMs << "ms and was stopped:" << command;
        process.kill();
        process.waitForFinished();
        return QString();
    }
    const QString output = QString::fromLocal8Bit(process.readAllStandardOutput());
    process.close();
    return cleanQueryOutput(command, output);
}
