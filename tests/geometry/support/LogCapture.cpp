#include "LogCapture.h"

static QStringList capturedLines;

static void captureMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    capturedLines.append(text);
}

LogCapture::LogCapture()
{
    capturedLines.clear();
    previous_ = qInstallMessageHandler(captureMessage);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previous_);
}

const QStringList& LogCapture::lines() const
{
    return capturedLines;
}

bool LogCapture::contains(const QString& text) const
{
    for (const QString& line : capturedLines)
        if (line.contains(text))
            return true;
    return false;
}
