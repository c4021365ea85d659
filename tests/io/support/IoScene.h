#pragma once
// The scene and the files the import and dialog tests start from.

#include "core/ModelSet.h"

#include <QFile>
#include <QString>
#include <QTest>

namespace ioscene {

// Every model gone from the scene.
inline void clearScene()
{
    ModelSet* scene = ModelSet::getInstance();
    scene->markAllDeleted();
    scene->deleteMarkedModels();
}

// An empty file at path.
inline void touch(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace ioscene
