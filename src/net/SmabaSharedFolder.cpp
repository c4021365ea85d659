#include "net/SmabaSharedFolder.h"

#include "io/MyFileDialog.h"
#include "jobs/JobSequence.h"
#include "net/ConfigLineFile.h"
#include "net/NetLog.h"
#include "net/NetSending.h"
#include "scene/WindowOpHub.h"
#include "settings/ConfigSet.h"
#include "settings/MessagePort.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QSaveFile>

namespace {
constexpr qint64 kCopyChunk = 1048576;
} // namespace

QSharedPointer<SmabaSharedFolder> SmabaSharedFolder::getInstance()
{
    // Held to the end of the process like the other singletons: released
    // at exit, the job would outlive the window it reports to.
    static auto* instance = new QSharedPointer<SmabaSharedFolder>;
    if (!*instance)
        instance->reset(new SmabaSharedFolder(std::make_unique<MountedFolderTarget>()));
    return *instance;
}

SmabaSharedFolder::SmabaSharedFolder(std::unique_ptr<SharedFolderTarget> shareTarget) : target(std::move(shareTarget))
{
    name = QStringLiteral("unknownJob");
    addressFilePath = ConfigSet::getInstance()->getPath(ConfigSet::configFolderKind, QStringLiteral("printerAddress.cfg"));
    WindowOpHub* view = WindowOpHub::getInstance();
    connect(this, &Job::pogressSig, view, &WindowOpHub::setProgressValue);
    connect(this, &Job::infoSig, view, &WindowOpHub::setProgressText);
    connect(this, &Job::doneSig, this, &SmabaSharedFolder::SmabaSharedFolderDone);
    readPrinterAddress_();
    setProgressValue(0);
}

void SmabaSharedFolder::setProgressValue(float value)
{
    progressValue = value;
    emit progress_Notify();
}

void SmabaSharedFolder::setInfo(const QString& text)
{
    info = text;
    emit info_Notify();
}

void SmabaSharedFolder::setUserName(const QString& name)
{
    userName = name;
    emit userName_Notify();
}

void SmabaSharedFolder::setPassWord(const QString& password)
{
    passWord = password;
    emit passWord_Notify();
}

void SmabaSharedFolder::setRememberMe(bool remember)
{
    rememberMe = remember;
    emit rememberMe_Notify();
}

void SmabaSharedFolder::setIpAddress(const QStringList& parts)
{
    if (parts == ipAddress)
        return;
    ipAddress = parts;
    emit ipAddress_Notify();
}

void SmabaSharedFolder::set_ip(QVariantList data)
{
    QStringList parts;
    for (const QVariant& part : data)
        parts << part.toString();
    qCDebug(netLog) << "\nset_ipAddress: " << parts << ipAddress;
    setIpAddress(parts);
}

// The share password is not kept: printers name it in their discovery
// reply, and a kept one would belong in the system keyring.
void SmabaSharedFolder::readPrinterAddress_()
{
    const ConfigLineFile::Lines lines = ConfigLineFile::read(addressFilePath);
    if (lines.isEmpty())
        return;
    setUserName(ConfigLineFile::value(lines, QStringLiteral("userName")));
    const QString address = ConfigLineFile::value(lines, QStringLiteral("address"));
    if (!address.isEmpty())
        setIpAddress(address.split(QLatin1Char('.')));
    setRememberMe(ConfigLineFile::value(lines, QStringLiteral("rememberMe")).toInt() != 0);
}

void SmabaSharedFolder::writePrinterAddress()
{
    qCDebug(netLog) << "\nrememberMe: " << rememberMe;
    const bool written =
        ConfigLineFile::write(addressFilePath,
                              {{QStringLiteral("userName"), rememberMe ? userName : QString()},
                               {QStringLiteral("address"), rememberMe ? ipAddress.join(QLatin1Char('.')) : "0.0.0.0"},
                               {QStringLiteral("rememberMe"), rememberMe ? "1" : "0"}});
    if (!written)
        qCWarning(netLog).noquote() << "the shared folder's address was not saved: cannot write" << addressFilePath;
}

void SmabaSharedFolder::startTransferFile(QString fileName)
{
    sendFileName = QFileInfo(fileName).fileName();
    if (sendFileName.isEmpty())
        return;
    localFilePath = ConfigSet::getInstance()->getPath(ConfigSet::configFolderKind, sendFileName);
    qCDebug(netLog) << "\nsamba fileName: " << localFilePath;
    MyFileDialog::getInstance()->exportSlicedFile(localFilePath);
    target->connectShare(ipAddress.join(QLatin1Char('.')), userName, passWord,
                         [this](bool ok, const QString& root, const QString& error) {
                             if (!ok) {
                                 qCWarning(netLog) << "\nshare:" << error;
                                 // A folder that is not set or not there says so.
                                 const QString text = error.isEmpty() ? tr("Parameter information does not match.")
                                                                      : error;
                                 MessagePort::instance()->showInfo(tr("Warning"), text, nullptr, nullptr);
                                 return;
                             }
                             shareRoot = root;
                             JobSequence::getInstance()->addJob(this);
                         });
}

void SmabaSharedFolder::exec()
{
    setProgress(0);
    const QString sending = tr("Send file to the printer...");
    emit infoSig(sending);
    QString folder = shareRoot;
    // Printers with internal memory keep their files in "emmc".
    if (QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).contains(QLatin1String("emmc")))
        folder += QStringLiteral("/emmc");
    copiedPath = folder + QLatin1Char('/') + sendFileName;
    if (!copyFile_(localFilePath, folder))
        cancel();
    setProgress(0);
    emit infoSig(QString());
}

// Copies beside the target under a name no file has, and puts the copy in
// place only when it is whole: until then a file of that name on the
// printer stays as it was, and a cancelled or failed copy leaves nothing.
bool SmabaSharedFolder::copyFile_(const QString& source, const QString& targetFolder)
{
    if (source.isEmpty() || targetFolder.isEmpty()) {
        qCWarning(netLog) << "source or destination paths are empty!";
        return false;
    }
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly)) {
        qCWarning(netLog) << QStringLiteral("failed to open %1 (error:%2)").arg(source, input.errorString());
        return false;
    }
    QSaveFile output(copiedPath);
    if (!output.open(QIODevice::WriteOnly)) {
        qCWarning(netLog) << QStringLiteral("failed to open %1 (error:%2)").arg(copiedPath, output.errorString());
        return false;
    }
    const qint64 size = input.size();
    qint64 total = 0;
    while (total < size) {
        const QByteArray chunk = input.read(kCopyChunk);
        const qint64 written = output.write(chunk);
        if (cancelRequested || chunk.isEmpty() || written < chunk.size()) {
            if (cancelRequested)
                qCInfo(netLog) << QStringLiteral("copy to %1 cancelled").arg(copiedPath);
            else
                qCWarning(netLog) << QStringLiteral("failed to write to %1 (error:%2)").arg(copiedPath, output.errorString());
            output.cancelWriting();
            return false;
        }
        total += written;
        setProgress(float(total) / float(size));
    }
    if (QFileInfo::exists(copiedPath))
        qCInfo(netLog) << QStringLiteral("file %1 alreasy exists, overwriting...").arg(copiedPath);
    // The copy replaces the file in one step, and only once it is on the
    // share's disk whole.
    if (!output.commit()) {
        qCWarning(netLog) << QStringLiteral("failed to write to %1 (error:%2)").arg(copiedPath, output.errorString());
        return false;
    }
    qCInfo(netLog) << QStringLiteral("progress finished, %1 bytes of %2 has been written").arg(total).arg(size);
    return true;
}

void SmabaSharedFolder::SmabaSharedFolderDone(Job*)
{
    if (QFileInfo::exists(localFilePath)) {
        QFile::remove(localFilePath);
        qCDebug(netLog) << "\nremove file!!!";
    }
    target->disconnectShare();
    setProgressValue(0);
    setInfo(QString());
    if (cancelRequested)
        return;
    emit infoSig(QString());
    const QString address = ipAddress.join(QLatin1Char('.'));
    const QString printed = sendFileName;
    MessagePort::instance()->showQuestion(
        tr("Question"), tr("Do you want to print the file?"),
        [address, printed](void*) {
            NetSending* sender = NetSending::getInstance();
            sender->setPrinterAddress(QHostAddress(address));
            sender->sendingCmd(sender->encode(QStringLiteral("M6030 ':%1'").arg(printed)), QStringLiteral("Print"));
        },
        this);
}
