/*
 * Offers small helpers for text outlines, directory removal, paths, number parsing, link texts and
 * a shared flag. They are independent of one another, except that textToOutlines uses measureText
 * to size its picture before it hands it to the contour tracer. Apart from the flag byte they keep
 * no state between calls.
 */
#include "core/CommonUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>

#include "core/ContourTracer.h"

namespace {

const char kLinkOpen[] = "<a href=\"%1\" style='color:\"#4eaeee\"'>";

// The drawing itself is thrown away; only the bounding rectangle that drawText reports is used.
QRect measureText(const QString& text, const QFont& font)
{
    QImage scratch(1920, 1080, QImage::Format_Grayscale8);
    scratch.fill(Qt::white);
    QPainter painter(&scratch);
    painter.setFont(font);
    QRect bounds;
    painter.drawText(QRect(0, 0, 1920, 1080), 0, text, &bounds);
    return bounds;
}

} // namespace

void textToOutlines(QString text, QVector<TracedContour>& outlines)
{
    QFont font;
    font.setPixelSize(100);
    const QRect bounds = measureText(text, font);

    // Drawing at (5, 5) in a picture 10 pixels larger leaves a white margin around the measured
    // text, 210 x 130 for 200 x 120. The tracer takes the top-left pixel as background.
    QImage image(bounds.width() + 10, bounds.height() + 10, QImage::Format_Grayscale8);
    {
        // The inner scope ends the painter before the image is traced.
        QPainter painter(&image);
        painter.fillRect(image.rect(), QBrush(QColor("#ffffff")));
        painter.setPen(QColor("#000000"));
        painter.setFont(font);
        painter.drawText(QRect(5, 5, image.width() - 5, image.height() - 5), 0, text);
    }
    imageToContours(image, outlines, 127, QPointF(0, 0));
}

bool removeDirRecursively(QString path)
{
    // QDir would take an empty path for the current directory.
    if (path.isEmpty())
        return false;
    const QFileInfo root(path);
    // A plain file is left alone and gives false; a path that does not exist counts as success.
    if (!root.isDir())
        return !root.exists();
    QDir dir(path);
    // Hidden and system entries too: dot files and broken links would
    // otherwise keep the directory from being removed.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                          QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        // isDir follows links, so without the isSymLink test the target of a directory link would
        // be emptied.
        if (entry.isDir() && !entry.isSymLink())
            removeDirRecursively(entry.absoluteFilePath());
        else
            dir.remove(entry.fileName());
    }
    // rmdir removes only an empty directory, so an entry that could not be deleted above makes
    // this return false.
    return QDir().rmdir(root.absoluteFilePath());
}

QString dirOfPath(QString path)
{
    // A backslash counts only when there is no slash at all: C:\a/b\c.txt gives C:\a.
    int cut = path.lastIndexOf(QLatin1Char('/'));
    if (cut < 0)
        cut = path.lastIndexOf(QLatin1Char('\\'));
    return cut < 0 ? QString() : path.left(cut);
}

float numberAfterKey(QString line, QString key, float fallback)
{
    int pos = 0;
    if (!key.isEmpty()) {
        const int found = line.indexOf(key);
        if (found < 0)
            return fallback;
        pos = found + key.size();
    }
    QString number;
    // With key X, "G1 X12.5 Y3" gives 12.5. An exponent ends the run, so 1e5 reads as 1, and a run
    // that is no number, such as 10-5, makes toFloat return 0.
    for (; pos < line.size(); ++pos) {
        const QChar c = line.at(pos);
        const bool numeric = c == QLatin1Char('+') || c == QLatin1Char('-') ||
                             c == QLatin1Char('.') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (!numeric)
            break;
        number.append(c);
    }
    return number.toFloat();
}

QString makeLinkText(QString text, QString target)
{
    text.replace(QLatin1String("{"), QLatin1String(kLinkOpen));
    text.replace(QLatin1String("}"), QLatin1String("</a>"));
    // arg fills every %1 at once, so all links get the same target. The test skips texts without a
    // placeholder, for which arg would log a warning.
    return text.contains(QLatin1String("%1")) ? text.arg(target, 0, QLatin1Char(' ')) : text;
}

QString writeSuccessText(QString folder)
{
    // The literal is the lookup key of the translation, so the folder is inserted only after
    // translating.
    return QCoreApplication::translate(
               "QObject", "Write successfully,<a href=\"%1\" style='color:\"#4eaeee\"'>open the folder</a>")
        .arg(folder);
}

char* partialLoadFlag()
{
    static char flag = 0;
    return &flag;
}
