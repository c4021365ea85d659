#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSharedPointer>
#include <QTemporaryDir>
#include <QtGlobal>

#include "settings/ConfigSet.h"

// Gives every test process its own configuration home before the settings
// store is first created, and every test an empty configuration folder.
class SettingsFixture
{
public:
    SettingsFixture()
    {
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    }

    // Starts the store afresh on an empty configuration folder.
    ConfigSet* freshStore()
    {
        ConfigSet* store = ConfigSet::getInstance();
        store->clearAll();
        folder.reset(new QTemporaryDir());
        store->ensureConfigDir(folder->path() + "/Volmirax");
        store->init();
        return store;
    }

    QString configDir() const { return ConfigSet::getInstance()->configDir; }

    static void writeFile(const QString& path, const QByteArray& content)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
    }

    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

private:
    QTemporaryDir home;
    QSharedPointer<QTemporaryDir> folder;
};
