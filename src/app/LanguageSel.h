#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// The interface languages offered in the language menu: those the current
// printer allows ("supportLang"), sorted by display name, with the one in use
// marked. Picking a row switches the interface to that language through the
// global settings. One per process, created on first use on the GUI thread.
class LanguageSel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ getCurrentIndex WRITE set_currentIndex NOTIFY currentIndex_Notify)
    Q_PROPERTY(QString currentLanguageName READ getCurrentLanguageName NOTIFY currentLanguageName_Notify)
    Q_PROPERTY(int languageNum READ getLanguageNum NOTIFY languageNum_Notify)
public:
    static constexpr int LanguageNameRole = Qt::UserRole + 1;

    static LanguageSel* getInstance();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The code of a first start: the system locale's country when the
    // current printer allows its language, else "en".
    static QString defaultLanguage();
    // Code and display name of every language the program knows, in the
    // order they are examined.
    static const QVector<QPair<QString, QString>>& languageTable();

    int getCurrentIndex() const { return currentIndex; }
    void set_currentIndex(int index);
    QString getCurrentLanguageName() const;
    int getLanguageNum() const { return rows.size(); }

    // Switches to the language of row currentIndex.
    Q_INVOKABLE void updateCurrentLang();
    // Selects (and switches to) the row whose code is name.
    Q_INVOKABLE void set_currentIndexByUniqueName(QString name);

public slots:
    // Rebuilds the list from the current printer and re-selects the language.
    void updateLangSel();

signals:
    void currentIndex_Notify();
    void languageNum_Notify();
    void currentLanguageName_Notify();

private:
    LanguageSel();
    static QStringList supportedParts_();
    void announceRow_(int row);

    int currentIndex = -1;
    QSet<QString> supportedCodes;
    QStringList rows;
    QHash<QString, QString> codeOfName;
};
