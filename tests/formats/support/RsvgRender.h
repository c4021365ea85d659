#pragma once

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

// Draws SVG files with an independent renderer (librsvg's command-line
// tool), so tests can check what other programs see in the files written.
namespace RsvgRender {

inline bool available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("rsvg-convert")).isEmpty();
}

// The drawing of svgPath, written to pngPath on the way; null when the
// renderer refused the file.
inline QImage render(const QString& svgPath, const QString& pngPath)
{
    const QString renderer = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    if (renderer.isEmpty()
        || QProcess::execute(renderer, {QStringLiteral("-o"), pngPath, svgPath}) != 0)
        return QImage();
    return QImage(pngPath).convertToFormat(QImage::Format_ARGB32);
}

} // namespace RsvgRender
