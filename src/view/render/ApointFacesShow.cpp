/*
 * Stores the picked faces as three parallel lists: face i has models[i], localPoints[i] and
 * faceCorners[3 * i] to [3 * i + 2]. Adding, removing and clearing change all three under the
 * mutex, so a reader that holds it sees them in step.
 */
#include "view/render/ApointFacesShow.h"

#include <QMatrix4x4>
#include <QMutexLocker>

#include "core/Model.h"
#include "view/ViewLog.h"

ApointFacesShow* ApointFacesShow::getInstance()
{
    static ApointFacesShow* instance = new ApointFacesShow();
    return instance;
}

void ApointFacesShow::addFace(const QVector3D corners[3], Model* model, const QVector3D& worldPoint)
{
    QMatrix4x4 placement;
    if (model)
        model->getModelMatrix(placement);
    // A null model leaves the identity, and a matrix without an inverse falls back to it; the
    // world point is then stored unchanged.
    bool invertible = false;
    QMatrix4x4 toModel = placement.inverted(&invertible);
    if (!invertible)
        toModel.setToIdentity();
    QMutexLocker lock(&mutex);
    for (int i = 0; i < 3; ++i)
        faceCorners.append(corners[i]);
    localPoints.append(toModel.map(worldPoint));
    models.append(model);
}

void ApointFacesShow::removeLastFace()
{
    QMutexLocker lock(&mutex);
    if (models.isEmpty()) {
        qCWarning(viewLog) << "ApointFacesShow::removeLastFace: no face to remove";
        return;
    }
    models.removeLast();
    faceCorners.resize(faceCorners.size() - 3);
    localPoints.removeLast();
}

void ApointFacesShow::clear()
{
    QMutexLocker lock(&mutex);
    localPoints.clear();
    faceCorners.clear();
    models.clear();
}

void ApointFacesShow::removeModel(const Model* model)
{
    QMutexLocker lock(&mutex);
    // Runs backwards so that a removal shifts only entries already checked. Removing face 2 cuts
    // corners 6 to 8.
    for (int i = models.size() - 1; i >= 0; --i) {
        if (models[i] != model)
            continue;
        models.remove(i);
        localPoints.remove(i);
        faceCorners.remove(3 * i, 3);
    }
}

int ApointFacesShow::faceCount() const
{
    QMutexLocker lock(&mutex);
    return models.size();
}
