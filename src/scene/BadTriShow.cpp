#include "scene/BadTriShow.h"

#include <QMutexLocker>

BadTriShow* BadTriShow::getInstance()
{
    static BadTriShow* instance = new BadTriShow();
    return instance;
}

void BadTriShow::setTriangles(const std::vector<QVector3D>& corners)
{
    QVector<float> list;
    list.reserve(int(corners.size()) * 3);
    for (const QVector3D& p : corners)
        list << p.x() << p.y() << p.z();
    QMutexLocker lock(&mutex);
    triangleLists.append(list);
    // A paint between the clear and this call has already taken the flag.
    dirty = true;
}

void BadTriShow::clear()
{
    QMutexLocker lock(&mutex);
    triangleLists.clear();
    dirty = true;
}
