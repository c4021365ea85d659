/*
 * Declares the table of discovered printers that both views and C++ code read by row number. Views
 * go through the roles, while C++ code can copy out a whole entry, including the share login and
 * package size that no role exposes.
 */
#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

// The first-generation printers that answered the last discovery.
class NetSendingModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles { IpRole = Qt::UserRole + 1, DeviceNameRole, ModelDataRole };

    struct Printer
    {
        QString ip;
        QString deviceName;
        QString protocolVersion;
        QString sambaName;
        QString sambaPassword;
        quint64 packageSize = 1280;
    };

    static NetSendingModel* getInstance();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE QString deviceName(int index) const;
    Q_INVOKABLE void clear();

    // Replaces any entry of the same address and appends at the end.
    void addPrinter(const Printer& printer);
    void removeAddress(const QString& ip);
    bool isRow(int index) const { return index >= 0 && index < printers.size(); }
    // The caller checks isRow first, since QList::at must not be given an index outside the list.
    Printer at(int index) const { return printers.at(index); }

private:
    NetSendingModel() = default;
    QList<Printer> printers;
};
