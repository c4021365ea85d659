/*
 * Writes the kernel's failure traces as warnings in the geometry log category. noquote keeps Qt
 * from putting quotation marks around the text, which is read as Latin-1.
 */
#include "geometry/KernelLog.h"

#include "geometry/GeometryLog.h"

#include <QString>

namespace KernelLog {

void errorLine(int line, const char* file, const char* function)
{
    qCWarning(geometryLog).noquote() << QStringLiteral("#!!!!Error LINE %1 FILE %2  FUNC: %3")
                                            .arg(line)
                                            .arg(QString::fromLatin1(file), QString::fromLatin1(function));
}

void message(const char* text)
{
    qCWarning(geometryLog).noquote() << QString::fromLatin1(text);
}

} // namespace KernelLog
