/*
 * Keeps a copy of one member of the shared ignore store, edits that copy and writes the whole
 * member back. A change signal from the store replaces the copy, so an edit must reach the store
 * at once to survive.
 */
#include "settings/IgnorePluginInfo.h"

#include "settings/IgnoreInfo.h"

bool IgnorePluginInfo::cacheStale = true;

IgnorePluginInfo::IgnorePluginInfo() : name("ignorePlugin"), store(IgnoreInfo::getInstance())
{
    connect(store.data(), &IgnoreInfo::rootObjIsChangeSig, this, &IgnorePluginInfo::rootObjectIsChangeSlot);
}

void IgnorePluginInfo::loadCache_()
{
    cacheStale = false;
    cache = store->objectAtPath(name);
}

void IgnorePluginInfo::loadCacheIfNeeded_()
{
    if (cacheStale)
        loadCache_();
}

void IgnorePluginInfo::add(const QList<QPair<QString, QString>>& pairs)
{
    if (pairs.isEmpty())
        return;
    loadCacheIfNeeded_();
    for (const auto& pair : pairs)
        cache.insert(pair.first, pair.second);
    store->setObjectAtPath(name, cache);
}

void IgnorePluginInfo::remove(const QStringList& names)
{
    if (names.isEmpty())
        return;
    loadCacheIfNeeded_();
    bool removed = false;
    for (const QString& member : names) {
        if (cache.contains(member)) {
            cache.remove(member);
            removed = true;
        }
    }
    if (removed)
        store->setObjectAtPath(name, cache);
}

bool IgnorePluginInfo::contains(const QString& folder)
{
    loadCacheIfNeeded_();
    // Searches the values, because the folder is the value and the name the key: removal goes by
    // name, this test by folder.
    for (auto it = cache.constBegin(); it != cache.constEnd(); ++it) {
        if (it.value() == QJsonValue(folder))
            return true;
    }
    return false;
}

// IgnoreInfo::load() emits after releasing its mutex, which lets this slot call objectAtPath() on
// the same thread.
void IgnorePluginInfo::rootObjectIsChangeSlot()
{
    loadCache_();
}
