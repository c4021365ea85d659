#include "settings/MaskSettingListModel.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"
#include "settings/MachineListModel.h"
#include "settings/NameSanitizer.h"
#include "settings/SettingsLog.h"

namespace {

void setGrey(QImage& image, int x, int y, int value)
{
    image.scanLine(y)[x] = static_cast<uchar>(value & 0xFF);
}

// Bounds of n equal parts of 0 .. size - 1, starting at -1.
std::vector<int> partBounds(int parts, int size)
{
    std::vector<int> bounds(parts + 1);
    bounds[0] = -1;
    for (int k = 1; k < parts; ++k)
        bounds[k] = static_cast<int>(static_cast<double>(k) / parts * (size - 1) + 0.5);
    bounds[parts] = size - 1;
    return bounds;
}

} // namespace

MaskSettingListModel* MaskSettingListModel::getInstance()
{
    static MaskSettingListModel* instance = new MaskSettingListModel();
    return instance;
}

MaskSettingListModel::MaskSettingListModel()
{
    emit centerModeNumOfPart_Notify();
    emit matrixModeNumOfPartM_Notify();
    emit matrixModeNumOfPartN_Notify();
}

void MaskSettingListModel::setCurrMode(int value)
{
    currMode = value;
    emit currMode_Notify();
}

void MaskSettingListModel::setCircleCenterA(float value)
{
    circleCenterA = value;
    emit circleCenterA_Notify();
}

void MaskSettingListModel::setCircleCenterB(float value)
{
    circleCenterB = value;
    emit circleCenterB_Notify();
}

void MaskSettingListModel::setCenterModeNumOfPart(int value)
{
    centerModeNumOfPart = value;
    emit centerModeNumOfPart_Notify();
}

void MaskSettingListModel::setCenterModeEqualRadius(float value)
{
    centerModeEqualRadius = value;
    emit centerModeEqualRadius_Notify();
}

void MaskSettingListModel::setMatrixModeNumOfPartM(int value)
{
    matrixModeNumOfPartM = value;
    emit matrixModeNumOfPartM_Notify();
}

void MaskSettingListModel::setMatrixModeNumOfPartN(int value)
{
    matrixModeNumOfPartN = value;
    emit matrixModeNumOfPartN_Notify();
}

bool MaskSettingListModel::drawCentre_(QImage& image, double machineWidth, double machineDepth) const
{
    const int parts = centerModeNumOfPart;
    if (parts < 0 || centerModeData.size() < parts + 1)
        return false;
    const int width = image.width();
    const int height = image.height();
    const double pixelWidth = machineWidth / width;
    const double pixelHeight = machineDepth / height;
    const int cx = static_cast<int>((circleCenterA + machineWidth / 2) / pixelWidth);
    const int cy = static_cast<int>((machineDepth / 2 - circleCenterB) / pixelHeight);
    const double ringWidth = centerModeEqualRadius;
    std::vector<double> radii(parts + 1, 0.0);
    std::vector<double> squares(parts + 1, 0.0);
    for (int k = 1; k <= parts; ++k) {
        radii[k] = radii[k - 1] + ringWidth;
        squares[k] = radii[k] * radii[k];
    }
    const QVector<int>& g = centerModeData;
    // Pixels mirrored around the centre share their value.
    QHash<quint64, int> known;
    known.insert(0, g[0]);
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            const int dx = std::abs(x - cx);
            const int dy = std::abs(y - cy);
            const quint64 pair = (static_cast<quint64>(static_cast<quint32>(dx)) << 32) | static_cast<quint32>(dy);
            auto found = known.constFind(pair);
            int value;
            if (found != known.constEnd()) {
                value = found.value();
            } else {
                const double ex = dx * pixelWidth;
                const double ey = dy * pixelHeight;
                const double d2 = ex * ex + ey * ey;
                auto ring = std::lower_bound(squares.begin() + 1, squares.end(), d2);
                if (ring == squares.end()) {
                    value = 255;
                } else {
                    const int k = static_cast<int>(ring - squares.begin());
                    value = static_cast<int>((std::sqrt(d2) - radii[k - 1]) / ringWidth * (g[k] - g[k - 1]) + g[k - 1]
                                             + 0.5);
                }
                known.insert(pair, value);
            }
            setGrey(image, x, y, value);
        }
    }
    return true;
}

bool MaskSettingListModel::drawMatrix_(QImage& image) const
{
    const int columns = matrixModeNumOfPartM;
    const int rows = matrixModeNumOfPartN;
    if (columns < 0 || rows < 0 || matrixModeData.size() < qint64(columns) * rows)
        return false;
    if (columns == 0 || rows == 0)
        return true;
    const std::vector<int> rowBounds = partBounds(rows, image.height());
    const std::vector<int> columnBounds = partBounds(columns, image.width());
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            const int grey = matrixModeData[i * columns + j];
            for (int y = rowBounds[i] + 1; y <= rowBounds[i + 1]; ++y) {
                for (int x = columnBounds[j] + 1; x <= columnBounds[j + 1]; ++x)
                    setGrey(image, x, y, grey);
            }
        }
    }
    return true;
}

QImage MaskSettingListModel::drawMaskImage(int width, int height, double machineWidth, double machineDepth) const
{
    if (width <= 0 || height <= 0)
        return QImage();
    QImage image(width, height, QImage::Format_Grayscale8);
    if (image.isNull())
        return QImage();
    // What no ring or cell covers lets the full light through.
    image.fill(Qt::white);
    bool drawn = true;
    if (currMode == 0)
        drawn = drawCentre_(image, machineWidth, machineDepth);
    else if (currMode == 1)
        drawn = drawMatrix_(image);
    return drawn ? image : QImage();
}

QString MaskSettingListModel::nextMaskImagePath() const
{
    const MachineListModel* machines = MachineListModel::getInstance();
    const int current = machines->getCurrentIndex();
    const QString printer = current >= 0 && current < machines->items().size()
        ? NameSanitizer::clean(machines->items().at(current).machineName)
        : QStringLiteral("None");
    const QString profile = NameSanitizer::clean(CurrentMachinePara::getInstance()->currProfile);
    // One substitution pass: names may hold "%" followed by digits.
    const QString base = QString("%1_%2_%3_").arg(printer, profile, QString::number(currMode));
    const QString folder = ConfigSet::getInstance()->getPath(ConfigSet::configFolderKind, "image/");
    for (int i = 0;; ++i) {
        const QString path = folder + base + QString::number(i) + ".png";
        if (!QFileInfo::exists(path))
            return path;
    }
}

bool MaskSettingListModel::generateMaskImage()
{
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    const QImage image =
        drawMaskImage(machine->resolutionX, machine->resolutionY, machine->machineWidth, machine->machineDepth);
    if (image.isNull()) {
        qCWarning(settingsLog) << "mask picture: the settings describe no picture";
        return false;
    }
    const QString path = nextMaskImagePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // commit() does not see a failure of its own last flush: flush first.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.flush() || !file.commit()) {
        qCWarning(settingsLog) << "mask picture: cannot write" << path;
        return false;
    }
    return true;
}
