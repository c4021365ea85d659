#include "startup/CommandLineFiles.h"

#include "io/MyFileDialog.h"
#include "settings/ConfigSet.h"
#include "startup/StartupLog.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextCodec>

#include <sys/stat.h>

CommandLineFiles::CommandLineFiles(int argc, char** argv)
{
    QTextCodec* gbk = QTextCodec::codecForName("GBK");
    for (int i = 1; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        if (bytes.isEmpty())
            continue;
        qCDebug(startupLog).noquote() << "argvName: " + QFile::decodeName(bytes);
        Argument argument{bytes, {}};
        argument.decodings << QFile::decodeName(bytes) << QString::fromUtf8(bytes) << QString::fromLocal8Bit(bytes);
        argument.decodings << (gbk ? gbk->toUnicode(bytes) : QString::fromLocal8Bit(bytes));
        arguments_.push_back(argument);
    }
}

QStringList CommandLineFiles::texts() const
{
    QSet<QString> distinct;
    for (const Argument& argument : arguments_)
        for (const QString& text : argument.decodings)
            distinct.insert(text);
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
    dialogs->unopenedArguments.clear();
    for (const Argument& argument : arguments_) {
        bool opens = false;
        for (const QString& text : argument.decodings)
            opens = opens || QFileInfo(text).isFile();
        if (opens)
            continue;
        // A name in bytes of another code page can be there although no
        // decoding of it reaches the file.
        struct stat status;
        const bool there = ::stat(argument.bytes.constData(), &status) == 0;
        dialogs->unopenedArguments.push_back({QFileInfo(argument.decodings.first()).absoluteFilePath(), there});
    }
}
