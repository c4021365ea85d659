#pragma once

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <cstdint>
#include "common/PatientWaits.h"

// Checks on the zip image and CWS files the tests write.
namespace ZipImageChecks {

// True when "unzip -t" accepts the archive (or unzip is not installed).
inline bool unzipAccepts(const QString& archive, QString* output = nullptr)
{
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        return true;
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-t"), archive});
    if (!unzip.waitForFinished(kPatientWaitMs))
        return false;
    if (output)
        *output = QString::fromLocal8Bit(unzip.readAllStandardOutput());
    return unzip.exitStatus() == QProcess::NormalExit && unzip.exitCode() == 0;
}

// Bit depth and colour type from a PNG file's IHDR chunk; false when the
// file is no PNG.
inline bool pngKind(const QString& path, int& bitDepth, int& colourType, int& width, int& height)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(33);
    if (head.size() < 33 || !head.startsWith("\x89PNG\r\n\x1a\n") || head.mid(12, 4) != "IHDR")
        return false;
    auto be32 = [&head](int at) {
        return (uint32_t(uint8_t(head[at])) << 24) | (uint32_t(uint8_t(head[at + 1])) << 16)
               | (uint32_t(uint8_t(head[at + 2])) << 8) | uint32_t(uint8_t(head[at + 3]));
    };
    width = int(be32(16));
    height = int(be32(20));
    bitDepth = uint8_t(head[24]);
    colourType = uint8_t(head[25]);
    return true;
}

} // namespace ZipImageChecks
