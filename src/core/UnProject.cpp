#include "core/UnProject.h"

#include <QMutex>
#include <QMutexLocker>

#include "core/DiagnosticLines.h"

namespace {

// The matrix and its inverse are replaced together under one lock, so no
// caller pairs the matrix of one call with the inverse of another.
struct InverseCache
{
    QMutex mutex;
    QMatrix4x4 matrix;
    QMatrix4x4 inverse;
};

InverseCache& inverseCache()
{
    static InverseCache cache;
    return cache;
}

} // namespace

void UnProject::unProject(double x, double y, double z, const QMatrix4x4& m, QVector3D* out)
{
    InverseCache& cache = inverseCache();
    QMatrix4x4 inverse;
    {
        QMutexLocker lock(&cache.mutex);
        if (!(m == cache.matrix)) {
            bool invertible = false;
            const QMatrix4x4 candidate = m.inverted(&invertible);
            if (!invertible) {
                lock.unlock();
                VOLMIRAX_WARN_LINE("UnProject::unProject");
                return;
            }
            cache.matrix = m;
            cache.inverse = candidate;
        }
        inverse = cache.inverse;
    }
    *out = inverse.map(QVector3D(float(x), float(y), float(z)));
}
