#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QStringList>

// The example files shipped in the resource folder's "examples/", as the
// dock bar lists them. Read once at construction. GUI thread only.
class ExampleListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QString currentExampleDir READ getCurrentExampleDir NOTIFY currentExampleDir_Notify)
public:
    enum Role { ExampleNameRole = 257 };

    static ExampleListModel* getInstance();
    explicit ExampleListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The examples folder, ending with "/".
    QString getCurrentExampleDir() const { return currentExampleDir; }
    const QStringList& exampleNames() const { return names; }

signals:
    void currentExampleDir_Notify();

private:
    QString currentExampleDir;
    QStringList names;
};
