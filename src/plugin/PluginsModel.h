#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

class PluginBase;

// The installed plug-ins as the plug-in dialog lists them, kept in step with
// the plug-in manager; the dialog deletes plug-ins through it. GUI thread.
class PluginsModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QString titleTips READ getTitleTips WRITE setTitleTips NOTIFY titleTipsNotify)
public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        DirPathRole,
        ExecPathRole,
        AuthorRole,
        EmailRole,
        DetailRole,
        TypeRole,
        InputSuffixRole,
        OutputSuffixRole,
        DescriptionRole,
        BuiltinPluginRole,
        RequiredVersionRole,
        BindingDeviceRole,
        IsVersionSatisfiedRole,
    };

    struct PluginRow
    {
        QString uuid;
        PluginBase* plugin = nullptr;
        QStringList texts; // by role, NameRole first; the two flags apart
        bool builtinPlugin = false;
        bool isVersionSatisfied = false;
    };

    static PluginsModel* getInstance();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString getTitleTips() const { return titleTips; }
    void setTitleTips(const QString& text);

    Q_INVOKABLE void deletePlugin(int row);
    Q_INVOKABLE void clear();
    Q_INVOKABLE bool isPluginValid(int index) const;

public slots:
    void insertPluginSlot(PluginBase* plugin);
    void removePluginSlot(QString uuid);

signals:
    void titleTipsNotify();

private:
    PluginsModel();
    static PluginRow rowFor_(PluginBase* plugin);
    static void registerDialogKinds_();

    QList<PluginRow> rows;
    QString titleTips;
    PluginBase* newlyImported = nullptr;
};
