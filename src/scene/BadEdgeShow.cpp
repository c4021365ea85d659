#include "scene/BadEdgeShow.h"

#include <QMutexLocker>

BadEdgeShow* BadEdgeShow::getInstance()
{
    static BadEdgeShow* instance = new BadEdgeShow();
    return instance;
}

void BadEdgeShow::setEdges(const std::vector<QVector3D>& endPoints)
{
    QVector<float> list;
    list.reserve(int(endPoints.size()) * 3);
    for (const QVector3D& p : endPoints)
        list << p.x() << p.y() << p.z();
    QMutexLocker lock(&mutex);
    lineLists.append(list);
    // A paint between the clear and this call has already taken the flag.
    dirty = true;
}

void BadEdgeShow::clear()
{
    QMutexLocker lock(&mutex);
    lineLists.clear();
    dirty = true;
}
