#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <set>

// One ".cfg" settings file held in memory: a flat, key-ordered map of texts.
// A file may derive from another through "__inherit"; reading then fills in
// what the file lacks from the parent, and writing against the factory
// definition stores only what differs from it.
//
// File lines are "key:value". Characters that the line syntax would eat
// ("%", "#", control characters, a ":" in a key, leading quotes and blanks at
// either end) are written as "%" and two hexadecimal digits and decoded again
// on reading, so every text reads back as written. Older files, which never
// carry such escapes, read as they always did.
class Configuration : public QObject
{
    Q_OBJECT
public:
    Configuration();
    Configuration(const QString& path, const QList<Configuration*>* candidates, const QString& matchKey,
                  bool keepOrder, bool skipParentProfileKeys);

    // Reads the file on top of the present entries. False when the file cannot
    // be opened (entries unchanged, filePath still set).
    bool load(const QString& path, const QList<Configuration*>* candidates = nullptr,
              const QString& matchKey = QString(), bool keepOrder = false, bool skipParentProfileKeys = false);

    // Writes the entries (to filePath when path is empty) through a temporary
    // file that replaces the target only once complete. writeAll false leaves
    // out entries equal to the factory definition named by "__inherit".
    // Returns false when nothing was written; the target is then untouched.
    [[nodiscard]] bool save(const QString& path = QString(), bool writeAll = true, const QHash<QString, int>* includeKeys = nullptr,
              bool onlyCurrentProfile = false) const;

    void mergeFrom(const Configuration* parent, bool excludeFixed, const QHash<QString, int>* includeKeys,
                   bool overwrite, bool skipProfileKeys);

    QString getInherit() const;
    QString machineName() const;
    // Renames without marking the configuration modified.
    void setMachineName(const QString& name);

    static Configuration* findByValue(const QString& value, const QList<Configuration*>& candidates,
                                      const QString& key);

    // "@@profile@@parameter" has three parts; anything else is not a profile key.
    static bool isProfileKey(const QString& key);
    // The parameter part of a profile key, the key itself otherwise.
    static QString compareKey(const QString& key);

    static QByteArray encodeField(const QString& text, bool isKey);
    static QString decodeField(const QByteArray& raw);

    QMap<QString, QString> values;
    QStringList keyOrder;
    QString filePath;
    bool modified = false;
    Configuration* parent = nullptr;
    std::set<QString> profileNames; // profile parts met while reading, ascending

private:
    void readLine_(QByteArray line, const QList<Configuration*>* candidates, const QString& matchKey,
                   bool keepOrder, bool skipParentProfileKeys);
    void storeEntry_(QString key, const QString& value, const QList<Configuration*>* candidates,
                     const QString& matchKey, bool keepOrder, bool skipParentProfileKeys);
    QByteArray formatEntries_(bool writeAll, const QHash<QString, int>* includeKeys, bool onlyCurrentProfile) const;
};

Q_DECLARE_METATYPE(Configuration*)
