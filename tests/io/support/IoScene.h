#pragma once
// The scene and the files the import and dialog tests start from.

#include "core/Model.h"
#include "core/ModelSet.h"
#include "io/MyFileDialog.h"
#include "scene/LoadedFileListModel.h"
#include "scene/QmlSignalProxy.h"

#include <QFile>
#include <QString>
#include <QTest>
#include <QVector3D>

#include <vector>

namespace ioscene {

// Every model gone from the scene.
inline void clearScene()
{
    ModelSet* scene = ModelSet::getInstance();
    scene->markAllDeleted();
    scene->deleteMarkedModels();
}

// A model of the triangles (three corners each) joins the scene as loaded.
inline Model* addModel(const QString& name, const std::vector<QVector3D>& triangles)
{
    Model* model = new Model(name);
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
        model->_m_mesh.addTriangle(triangles[i], triangles[i + 1], triangles[i + 2]);
    model->finishMeshUpdate(false, false);
    model->saveLoadedSize();
    ModelSet::getInstance()->addModel(model);
    return model;
}

// The next project save writes the whole scene: no selection save asked.
inline void wholeProjectSaves()
{
    QmlSignalProxy::getInstance()->saveSelectModelFlag = false;
    MyFileDialog::getInstance()->saveSelectedOnly = false;
    LoadedFileListModel::getInstance()->saveProjMode = true;
}

// An empty file at path.
inline void touch(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace ioscene
