/*
 * Swaps in a Qt message handler for as long as a LogCapture lives and gathers the text of each
 * message. The list is shared by all instances, so constructing a second capture empties what the
 * first one had gathered.
 */
#include "LogCapture.h"

#include <QLoggingCategory>

static QStringList capturedLines;

static void captureMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    capturedLines.append(text);
}

LogCapture::LogCapture()
{
    capturedLines.clear();
    // The kernel's trace as well as its warnings: some tests read its lines.
    QLoggingCategory::setFilterRules(QStringLiteral("volmirax.geometry.debug=true"));
    previous_ = qInstallMessageHandler(captureMessage);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previous_);
    QLoggingCategory::setFilterRules(QString());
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
