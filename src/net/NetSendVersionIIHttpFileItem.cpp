#include "net/NetSendVersionIIHttpFileItem.h"

#include "net/NetLog.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

NetSendVersionIIHttpFileItem::NetSendVersionIIHttpFileItem(const QString& servedPath, const QString& fileName,
                                                           const QString& url)
    : servedPath(servedPath), fileName(fileName), url(url)
{
}

NetSendVersionIIHttpFileItem::~NetSendVersionIIHttpFileItem()
{
    qCDebug(netLog) << "\ndelete file : " << servedPath;
    QFile::remove(servedPath);
}

QString NetSendVersionIIHttpFileItem::servedName() const
{
    return QFileInfo(servedPath).fileName();
}

bool NetSendVersionIIHttpFileItem::hash()
{
    QFile file(servedPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash digest(QCryptographicHash::Md5);
    if (!digest.addData(&file))
        return false;
    size = file.size();
    md5 = QString::fromLatin1(digest.result().toHex());
    return true;
}
