#include "startup/CommandLineFiles.h"

#include "io/MyFileDialog.h"
#include "settings/ConfigSet.h"
#include "startup/StartupLog.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextCodec>

CommandLineFiles::CommandLineFiles(int argc, char** argv)
{
    QTextCodec* gbk = QTextCodec::codecForName("GBK");
    for (int i = 1; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        if (bytes.isEmpty())
            continue;
        qCDebug(startupLog).noquote() << "argvName: " + QFile::decodeName(bytes);
        decodings_ << QFile::decodeName(bytes) << QString::fromUtf8(bytes) << QString::fromLocal8Bit(bytes);
        decodings_ << (gbk ? gbk->toUnicode(bytes) : QString::fromLocal8Bit(bytes));
    }
}

QStringList CommandLineFiles::texts() const
{
    const QSet<QString> distinct(decodings_.cbegin(), decodings_.cend());
    return QStringList(distinct.cbegin(), distinct.cend());
}

void CommandLineFiles::handTo(MyFileDialog* dialogs) const
{
    const QStringList list = texts();
    qCDebug(startupLog) << "name:" << list << list.size();
    dialogs->argumentFiles = list;
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        if (QFileInfo(*it).isFile()) {
            ConfigSet::getInstance()->setGlobalConfParaS(QStringLiteral("lastFileName"), *it);
            dialogs->argumentFileGiven = true;
            break;
        }
    }
}
