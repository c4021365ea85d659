#pragma once
// The scene and the files the import and dialog tests start from.

#include "core/ModelSet.h"
#include "io/MyFileDialog.h"
#include "scene/LoadedFileListModel.h"
#include "scene/QmlSignalProxy.h"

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
