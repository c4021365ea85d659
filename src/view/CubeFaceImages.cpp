/*
 * Decodes the cube's pictures from the resources and keeps them in a hash under "suffix/name"
 * keys. Two kinds of background work feed that hash: one early picture, then a batch of what is
 * still lacking. Workers only return images through futures; the hash is filled by the calling
 * thread, in the collect methods or in image() itself, so it needs no lock.
 */
#include "view/CubeFaceImages.h"

#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

namespace {

const char* const kSuffixes[] = {"_en", "_cn", "_trcn"};
const char* const kNames[] = {"normal", "back", "bottom", "front", "right", "left", "top", "all"};

// "<suffix>/<name>", the key of a picture.
QString keyOf(const QString& suffix, const QString& name)
{
    return suffix + QLatin1Char('/') + name;
}

QStringList allKeys()
{
    QStringList keys;
    for (const char* suffix : kSuffixes)
        for (const char* name : kNames)
            keys.append(keyOf(QLatin1String(suffix), QLatin1String(name)));
    return keys;
}

} // namespace

CubeFaceImages::~CubeFaceImages()
{
    // The pool's workers decode into the future, never into this object:
    // what is left of them is only waited for.
    first_.waitForFinished();
    // Cancelling first drops the pictures no worker has begun, so the wait covers only those being
    // decoded.
    background_.cancel();
    background_.waitForFinished();
}

QImage CubeFaceImages::image(const QString& suffix, const QString& name)
{
    const QString key = keyOf(suffix.toLower(), name.toLower());
    if (!isKnown_(key))
        return QImage();
    auto found = decoded_.constFind(key);
    if (found != decoded_.constEnd())
        return *found;
    // Waits for the whole batch, not just this picture, if one was started.
    collectBackground_();
    found = decoded_.constFind(key);
    if (found != decoded_.constEnd())
        return *found;
    const QImage picture = decode_(key);
    // A picture that failed to load is stored too, as a null image, so it isn't tried again.
    decoded_.insert(key, picture);
    return picture;
}

void CubeFaceImages::decodeInBackground(const QString& suffix, const QString& name)
{
    const QString key = keyOf(suffix.toLower(), name.toLower());
    if (!firstKey_.isEmpty() || backgroundStarted_ || !isKnown_(key) || decoded_.contains(key))
        return;
    firstKey_ = key;
    first_ = QtConcurrent::run(&CubeFaceImages::decode_, key);
}

void CubeFaceImages::decodeRestInBackground()
{
    if (backgroundStarted_)
        return;
    backgroundStarted_ = true;
    // Must come before the list is built: the early picture is then in the hash and isn't decoded
    // twice.
    collectFirst_();
    for (const QString& key : allKeys())
        if (!decoded_.contains(key))
            pending_.append(key);
    background_ = QtConcurrent::mapped(pending_, &CubeFaceImages::decode_);
}

bool CubeFaceImages::isKnown_(const QString& key)
{
    static const QStringList keys = allKeys();
    return keys.contains(key);
}

QImage CubeFaceImages::decode_(const QString& key)
{
    // "_en/all" splits at 3 into "_en" and "all", which gives the file _en/all_hover.png.
    const int slash = key.indexOf(QLatin1Char('/'));
    const QString suffix = key.left(slash);
    const QString name = key.mid(slash + 1);
    // The whole cube lit has a picture of its own name.
    const QString file = name == QLatin1String("all") ? QStringLiteral("all_hover") : name;
    return QImage(QStringLiteral(":/imagesPro/SixRect/%1/%2.png").arg(suffix, file));
}

void CubeFaceImages::collectFirst_()
{
    if (firstKey_.isEmpty() || decoded_.contains(firstKey_))
        return;
    decoded_.insert(firstKey_, first_.result());
}

void CubeFaceImages::collectBackground_()
{
    collectFirst_();
    if (pending_.isEmpty())
        return;
    background_.waitForFinished();
    // Results come in the order of pending_, so an index pairs each key with its picture.
    const QList<QImage> pictures = background_.results();
    for (int i = 0; i < pending_.size() && i < pictures.size(); ++i)
        if (!decoded_.contains(pending_[i]))
            decoded_.insert(pending_[i], pictures[i]);
    // An empty list marks the batch as taken, and later calls return early.
    pending_.clear();
}
