#include "core/DebugLineList.h"

#include <QMutexLocker>

DebugLineList* DebugLineList::getInstance()
{
    static DebugLineList list;
    return &list;
}

void DebugLineList::clear()
{
    QMutexLocker lock(&mutex_);
    strips_.clear();
    ++revision_;
}

void DebugLineList::addSegment(const QVector3D& a, const QVector3D& b, const QVector3D& offset, int value)
{
    QMutexLocker lock(&mutex_);
    strips_.append(Strip{{a + offset, b + offset}, value});
    ++revision_;
}

void DebugLineList::addContours(const std::vector<QVector2D>& path, const QVector3D& offset, int value)
{
    const size_t n = path.size();
    if (n < 2)
        return;
    QMutexLocker lock(&mutex_);
    for (size_t i = 0; i < n; ++i) {
        const QVector2D& a = path[i];
        const QVector2D& b = path[(i + 1) % n];
        strips_.append(Strip{{QVector3D(a, 0.0f) + offset, QVector3D(b, 0.0f) + offset}, value});
    }
    ++revision_;
}

void DebugLineList::addPolylines(const std::vector<std::vector<QVector3D>>& polylines, const QVector3D& offset,
                                 int value)
{
    QMutexLocker lock(&mutex_);
    for (const std::vector<QVector3D>& line : polylines) {
        if (line.empty())
            continue;
        Strip strip{{}, value};
        strip.points.reserve(int(line.size()) + 1);
        for (const QVector3D& p : line)
            strip.points.append(p + offset);
        strip.points.append(strip.points.front());
        strips_.append(std::move(strip));
    }
    ++revision_;
}

QVector<DebugLineList::Strip> DebugLineList::strips() const
{
    // The reader gets an array of its own. A shared copy would let the next
    // append write the array in place as soon as the reader drops its copy,
    // and Qt reads the share count there without ordering, so the reader's
    // last reads on the render thread would race with that write.
    QMutexLocker lock(&mutex_);
    return QVector<Strip>(strips_.cbegin(), strips_.cend());
}

int DebugLineList::stripCount() const
{
    QMutexLocker lock(&mutex_);
    return strips_.size();
}

quint64 DebugLineList::revision() const
{
    QMutexLocker lock(&mutex_);
    return revision_;
}
