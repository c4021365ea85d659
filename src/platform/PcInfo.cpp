#include "platform/PcInfo.h"

#include "platform/ConfigScrambler.h"
#include "platform/PhysicalMemory.h"
#include "platform/SettingsStorePort.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSaveFile>
#include <QSysInfo>
#include <QThreadPool>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <cmath>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {
const char* const ratioKey = "allowedPhysicalMemoryRatio";
const char* const graphicCardKey = "graphicCard";
constexpr float lowestMemoryRatio = 0.2f;
constexpr float highestMemoryRatio = 1.0f;
} // namespace

PcInfo* PcInfo::getInstance()
{
    static PcInfo* instance = new PcInfo(AdaptersOnDemand(&GraphicsAdapters::query));
    return instance;
}

PcInfo::PcInfo(const QList<GraphicCardInfo>& adapters, QObject* parent)
    : PcInfo(AdaptersOnDemand(nullptr), parent)
{
    knownAdapters_ = adapters;
}

PcInfo::PcInfo(AdaptersOnDemand adapters, QObject* parent)
    : QObject(parent),
      machineInfoPath_(SettingsStorePort::instance()->configFilePath(QLatin1String(machineInfoFileName))),
      adapterQuery_(adapters.query)
{
    const QString processor = processorIdentifier();
    const QByteArray identity = (processor + installId_(processor)).toLatin1();
    deviceId_ = QString::fromLatin1(QCryptographicHash::hash(identity, QCryptographicHash::Md5).toHex().toUpper());
}

const QList<GraphicCardInfo>& PcInfo::adapters_() const
{
    if (!knownAdapters_)
        knownAdapters_ = adapterQuery_ ? adapterQuery_() : QList<GraphicCardInfo>();
    return *knownAdapters_;
}

QString PcInfo::installId_(const QString& processor) const
{
    QFile stored(machineInfoPath_);
    if (!machineInfoPath_.isEmpty() && stored.open(QIODevice::ReadOnly)) {
        QByteArray bytes = stored.readAll();
        scrambleConfigBytes(bytes);
        const QStringList parts = QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::KeepEmptyParts);
        if (parts.size() == 2 && parts[0] == processor && !parts[1].isEmpty())
            return parts[1];
    }
    // A new processor or a first start: a fresh random id.
    const QString id = QUuid::createUuid().toString(QUuid::Id128).toUpper();
    if (machineInfoPath_.isEmpty())
        return id;
    QByteArray bytes = (processor + QLatin1Char('\n') + id).toUtf8();
    scrambleConfigBytes(bytes);
    // Not being able to keep it only costs a new id on the next start.
    QSaveFile file(machineInfoPath_);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush())
        file.commit();
    return id;
}

QString PcInfo::processorIdentifier()
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return QStringLiteral("%1%2")
            .arg(edx, 8, 16, QLatin1Char('0'))
            .arg(eax, 8, 16, QLatin1Char('0'))
            .toUpper();
#endif
    return QString();
}

QString PcInfo::getDeviceType()
{
    return QSysInfo::productType() + QLatin1Char(' ') + QSysInfo::productVersion();
}

void PcInfo::setIsProUIshow(bool shown)
{
    isProUIshow = shown;
    emit isProUIshow_Notify();
}

void PcInfo::setSoftMainQmlloadedFlag(bool loaded)
{
    softMainQmlloadedFlag = loaded;
    emit softMainQmlloadedFlag_Notify();
}

void PcInfo::setIsSystem(const QString& system)
{
    isSystem = system;
    emit isSystem_Notify();
}

QStringList PcInfo::getGraphicCardNames() const
{
    QStringList names;
    for (const GraphicCardInfo& card : adapters_())
        names.append(card.name);
    return names;
}

QString PcInfo::getCurrentGraphicCard() const
{
    return SettingsStorePort::instance()->globalValue(QLatin1String(graphicCardKey), QString());
}

void PcInfo::setCurrentGraphicCard(const QString& name)
{
    if (name.isEmpty())
        return;
    currentAdapter_ = -1;
    const QList<GraphicCardInfo>& adapters = adapters_();
    for (int i = 0; i < adapters.size(); ++i)
        if (adapters[i].name == name) {
            currentAdapter_ = i;
            break;
        }
    SettingsStorePort::instance()->setGlobalValue(QLatin1String(graphicCardKey), name);
}

QString PcInfo::getCurrentGraphicVideoMemory() const
{
    const QList<GraphicCardInfo>& adapters = adapters_();
    if (currentAdapter_ < 0 || currentAdapter_ >= adapters.size())
        return QStringLiteral("----");
    return QStringLiteral("%1M").arg(adapters[currentAdapter_].dedicatedVideoMemoryMB);
}

void PcInfo::setAllowedPhysicalMemoryRatio(float ratio)
{
    SettingsStorePort::instance()->setGlobalValue(QLatin1String(ratioKey), QString::number(double(ratio)));
}

float PcInfo::getAllowedPhysicalMemoryRatio() const
{
    const QString text = SettingsStorePort::instance()->globalValue(
        QLatin1String(ratioKey), QString::number(double(defaultAllowedMemoryRatio)));
    bool ok = false;
    float ratio = text.toFloat(&ok);
    // Also what is no number at all.
    if (!ok || !(ratio > lowestMemoryRatio))
        ratio = lowestMemoryRatio;
    return std::min(ratio, highestMemoryRatio);
}

int PcInfo::workerCountForMemory(int availableMB, int maxThreads)
{
    int n = 6;
    if (availableMB < 2000)
        n = 2;
    else if (availableMB < 4000)
        n = 3;
    else if (availableMB < 6000)
        n = 4;
    else if (availableMB < 8000)
        n = 5;
    return std::min(n, maxThreads);
}

int PcInfo::computeWorkerCount()
{
    return workerCountForMemory(getAvailablePhysicalMemory_MB(), QThreadPool::globalInstance()->maxThreadCount());
}

int PcInfo::threadWorkerCountForMemory(int availableMB, int maxThreads)
{
    const int byMemory = 2 + std::max(availableMB, 0) / 2000;
    return std::max(1, std::min(byMemory, maxThreads));
}

int PcInfo::threadWorkerCount()
{
    return threadWorkerCountForMemory(getAvailablePhysicalMemory_MB(),
                                      QThreadPool::globalInstance()->maxThreadCount());
}

int PcInfo::getAvailablePhysicalMemory_MB()
{
    return int(PhysicalMemory::query().availableBytes >> 20);
}

int PcInfo::getSystemPhysicalMemory_MB()
{
    // Any thread may work it out first; all of them get the same value.
    static std::atomic<int> total{-1};
    if (total.load() < 0)
        total.store(int(PhysicalMemory::query().totalBytes >> 20));
    return total.load();
}
