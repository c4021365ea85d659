#pragma once

#include <QString>

// The global settings and the user's configuration folder as the platform
// layer reaches them. The settings store (ConfigSet) implements it and is
// installed at start-up; until then nothing is kept: reads give their
// default, writes are dropped and there is no configuration folder.
class SettingsStorePort
{
public:
    static SettingsStorePort* instance();
    static void install(SettingsStorePort* store);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(SettingsStorePort* (*maker)());

    virtual ~SettingsStorePort();

    virtual QString globalValue(const QString& key, const QString& defaultValue) const
    {
        (void)key;
        return defaultValue;
    }
    virtual void setGlobalValue(const QString& key, const QString& value)
    {
        (void)key;
        (void)value;
    }
    // Full path of a file of that name in the configuration folder; empty
    // when there is none.
    virtual QString configFilePath(const QString& name) const
    {
        (void)name;
        return QString();
    }
};
