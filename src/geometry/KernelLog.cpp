#include "geometry/KernelLog.h"

#include <QDebug>
#include <QString>

namespace KernelLog {

void errorLine(int line, const char* file, const char* function)
{
    qDebug().noquote() << QStringLiteral("#!!!!Error LINE %1 FILE %2  FUNC: %3")
                              .arg(line)
                              .arg(QString::fromLatin1(file), QString::fromLatin1(function));
}

void message(const char* text)
{
    qDebug().noquote() << QString::fromLatin1(text);
}

} // namespace KernelLog
