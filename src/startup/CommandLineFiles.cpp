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
        // A name relative to the folder the program was started in must
        // still find its file when the recent-file list or the next
        // start-up reads it back.
        for (QString& text : argument.decodings)
            text = QFileInfo(text).absoluteFilePath();
        arguments_.push_back(argument);
    }
}

QStringList CommandLineFiles::texts() const
{
    QStringList distinct;
    QSet<QString> seen;
    for (const Argument& argument : arguments_)
        for (const QString& text : argument.decodings)
            if (!seen.contains(text)) {
                seen.insert(text);
                distinct << text;
            }
    return distinct;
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
        dialogs->unopenedArguments.push_back({argument.decodings.first(), there});
    }
}
