#include "core/DiagnosticLines.h"

#include "core/CoreLog.h"

#include <QString>

namespace {

void logLine(const char* head, int line, const char* file, const char* function)
{
    qCWarning(coreLog).noquote() << QStringLiteral("%1%2 FILE %3  FUNC: %4")
                                        .arg(QLatin1String(head))
                                        .arg(line)
                                        .arg(QLatin1String(file), QLatin1String(function));
}

} // namespace

void logErrorLine(int line, const char* file, const char* function)
{
    logLine("#!!!!Error LINE ", line, file, function);
}

void logWarnLine(int line, const char* file, const char* function)
{
    logLine("###!!!WARN LINE ", line, file, function);
}
