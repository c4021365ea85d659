#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The facade through which every open and save dialog is shown: a kind
// string picks title, filter and proposed name, and the chosen path goes to
// the service that acts on that kind. GUI thread only.
class MyFileDialog : public QObject
{
    Q_OBJECT
public:
    static MyFileDialog* getInstance();

    // Runs the dialog of the kind; true when a known kind was accepted.
    Q_INVOKABLE bool show(QString type);

    // Writes the current printer's profile keys (all profiles or only the
    // current one); false without a current printer or when writing failed.
    bool exportProfiles(const QString& path, bool onlyCurrentProfile);

    // One-shot: the next model writer writes only the selected models.
    bool saveSelectedOnly = false;

private:
    MyFileDialog() = default;
    QString chooseSaveFile_(const QString& title, const QString& start, const QString& filter);
    QStringList chooseOpenFiles_(const QString& title, const QString& filter);
    static QString cleanName_(QString text);
};
