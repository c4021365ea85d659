#pragma once

#include <QMetaType>
#include <QSharedPointer>
#include <QString>

#include <atomic>

// The copy of a slice file that one send serves to its printer. The copy
// is removed from disk with the last holder of the record.
class NetSendVersionIIHttpFileItem
{
public:
    using ptr = QSharedPointer<NetSendVersionIIHttpFileItem>;

    NetSendVersionIIHttpFileItem(const QString& servedPath, const QString& fileName, const QString& url);
    ~NetSendVersionIIHttpFileItem();

    NetSendVersionIIHttpFileItem(const NetSendVersionIIHttpFileItem&) = delete;
    NetSendVersionIIHttpFileItem& operator=(const NetSendVersionIIHttpFileItem&) = delete;

    // The name under which the copy is downloaded: its file name in the
    // served folder.
    QString servedName() const;
    // Measures and hashes the copy; false (md5 and size unchanged) when it
    // cannot be read.
    bool hash();

    QString servedPath;
    QString fileName;
    QString url;
    QString md5;
    qint64 size = -1;
    // The user cancelled while the copy was written.
    std::atomic<bool> interrupted{false};
};

Q_DECLARE_METATYPE(NetSendVersionIIHttpFileItem::ptr)
