#pragma once

#include "platform/GraphicsAdapters.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// The computer the program runs on: which system the build serves, the
// graphics adapters and the one the user picked, memory figures and the
// share of memory the program may use, how many workers a parallel pass may
// start, and an identifier of this installation. One process-wide object,
// the QML singleton "PcInfo".
//
// The identifier is the MD5 of the processor's signature and a random id
// made at the first start and kept in "machineInfo.cfg" in the
// configuration folder; nothing in it is read from the hardware's serial
// numbers.
class PcInfo : public QObject
{
    Q_OBJECT
    // What the build serves; fixed, their signals are never emitted.
    Q_PROPERTY(bool isWindows READ getIsWindows NOTIFY isWindows_Notify)
    Q_PROPERTY(bool isWindows32 READ getIsWindows32 NOTIFY isWindows32_Notify)
    Q_PROPERTY(bool isWindows64 READ getIsWindows64 NOTIFY isWindows64_Notify)
    Q_PROPERTY(bool isLinux READ getIsLinux NOTIFY isLinux_Notify)
    Q_PROPERTY(bool isMacOs READ getIsMacOs NOTIFY isMacOs_Notify)
    Q_PROPERTY(bool isFDMSlicerSupport READ getIsFDMSlicerSupport NOTIFY isFDMSlicerSupport_Notify)
    Q_PROPERTY(bool isOstrelSupport READ getIsOstrelSupport NOTIFY isOstrelSupport_Notify)
    Q_PROPERTY(bool isTrumvaneSupport READ getIsTrumvaneSupport NOTIFY isTrumvaneSupport_Notify)
    Q_PROPERTY(bool isDentalSupport READ getIsDentalSupport NOTIFY isDentalSupport_Notify)
    Q_PROPERTY(bool isProUIshow READ getIsProUIshow WRITE setIsProUIshow NOTIFY isProUIshow_Notify)
    Q_PROPERTY(bool softMainQmlloadedFlag READ getSoftMainQmlloadedFlag WRITE setSoftMainQmlloadedFlag NOTIFY
                   softMainQmlloadedFlag_Notify)
    Q_PROPERTY(QString isSystem READ getIsSystem WRITE setIsSystem NOTIFY isSystem_Notify)
public:
    static PcInfo* getInstance();
    // Where the adapters come from when they are first needed: asking the
    // driver makes a GL context, which start-up need not wait for.
    using AdapterQuery = QList<GraphicCardInfo> (*)();
    struct AdaptersOnDemand
    {
        explicit AdaptersOnDemand(AdapterQuery source) : query(source) {}
        AdapterQuery query;
    };
    // An object over the given adapters; the process's own asks the driver,
    // on the GUI thread, the first time they are needed.
    explicit PcInfo(const QList<GraphicCardInfo>& adapters, QObject* parent = nullptr);
    explicit PcInfo(AdaptersOnDemand adapters, QObject* parent = nullptr);

    static constexpr const char* machineInfoFileName = "machineInfo.cfg";
    static constexpr float defaultAllowedMemoryRatio = 0.85f;

    bool getIsWindows() const { return false; }
    bool getIsWindows32() const { return false; }
    bool getIsWindows64() const { return false; }
    bool getIsLinux() const { return true; }
    bool getIsMacOs() const { return false; }
    bool getIsFDMSlicerSupport() const { return true; }
    bool getIsOstrelSupport() const { return false; }
    bool getIsTrumvaneSupport() const { return false; }
    bool getIsDentalSupport() const { return false; }

    // Every write notifies, also of an unchanged value.
    bool getIsProUIshow() const { return isProUIshow; }
    void setIsProUIshow(bool shown);
    bool getSoftMainQmlloadedFlag() const { return softMainQmlloadedFlag; }
    void setSoftMainQmlloadedFlag(bool loaded);
    QString getIsSystem() const { return isSystem; }
    void setIsSystem(const QString& system);

    // 32 upper-case hexadecimal digits, the same on every start of this
    // installation on this processor.
    QString getDeviceId() const { return deviceId_; }
    // The system's product name and version.
    static QString getDeviceType();
    // The processor's signature (CPUID leaf 1: EDX, then EAX, as 8
    // upper-case hexadecimal digits each); empty where there is none.
    static QString processorIdentifier();

    // 2 to 6 workers by available memory, never more than the global thread pool holds.
    static int computeWorkerCount();
    static int workerCountForMemory(int availableMB, int maxThreads);
    // One worker per thread of the global pool, as many as the same memory
    // rule allows (two, and one more for every 2000 MiB available) but
    // without its cap of six: the parallel passes of slicing and saving,
    // whose output does not depend on how many workers share the layers.
    static int threadWorkerCount();
    static int threadWorkerCountForMemory(int availableMB, int maxThreads);
    static int getAvailablePhysicalMemory_MB();
    // Worked out once, then kept.
    Q_INVOKABLE static int getSystemPhysicalMemory_MB();

    Q_INVOKABLE QStringList getGraphicCardNames() const;
    Q_INVOKABLE QString getCurrentGraphicCard() const;
    // Stores the preference, whether or not an adapter has that name.
    Q_INVOKABLE void setCurrentGraphicCard(const QString& name);
    // "<MiB>M" of the picked adapter, "----" when the pick is no adapter.
    Q_INVOKABLE QString getCurrentGraphicVideoMemory() const;
    Q_INVOKABLE QString getHideAboutInfo() const { return QStringLiteral("#ABOUT_INFO#"); }
    // Stored as given; read back limited to 0.2 .. 1.0.
    Q_INVOKABLE void setAllowedPhysicalMemoryRatio(float ratio);
    Q_INVOKABLE float getAllowedPhysicalMemoryRatio() const;

    bool isProUIshow = false;
    bool softMainQmlloadedFlag = false;
    QString isSystem = QStringLiteral("linux");

signals:
    void isMacOs_Notify();
    void isWindows_Notify();
    void isWindows32_Notify();
    void isWindows64_Notify();
    void isLinux_Notify();
    void isFDMSlicerSupport_Notify();
    void isOstrelSupport_Notify();
    void isTrumvaneSupport_Notify();
    void isDentalSupport_Notify();
    void isSystem_Notify();
    void isProUIshow_Notify();
    void softMainQmlloadedFlag_Notify();

private:
    // The random id kept for this processor in the machine-information
    // file, made and stored when the file holds none.
    QString installId_(const QString& processor) const;
    const QList<GraphicCardInfo>& adapters_() const;

    QString machineInfoPath_;
    AdapterQuery adapterQuery_ = nullptr;
    mutable std::optional<QList<GraphicCardInfo>> knownAdapters_;
    int currentAdapter_ = 0;
    QString deviceId_;
};
