#pragma once

#include <QKeySequence>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QTest>

#include "common/AsciiStl.h"
#include "common/ProgramUnderTest.h"
#include "scene/LoadedFileListModel.h"
#include "support/MeshGenerators.h"

// The plate of a window test that works on a few cubes: opened through the
// Open button until the plate holds them all, the first alone chosen.
namespace PlateOfCubes {

// A 20 mm cube written into the test's home, for the program to open.
inline QString writeCube(const ProgramUnderTest& program)
{
    const QString path = program.homePath(QStringLiteral("cube.stl"));
    return writeAsciiStl(path, MeshGenerators::cube({0, 0, 0}, 20), QStringLiteral("cube")) ? path : QString();
}

// Starts the program on one cube; fails the test when it did not show it.
inline void start(ProgramUnderTest& program, QString& cube)
{
    QVERIFY(program.home().isValid());
    cube = writeCube(program);
    QVERIFY(!cube.isEmpty());
    QVERIFY(program.start({cube}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitProgressGone());
}

// Fails the test (check QTest::currentTestFailed()) when a cube did not come.
inline void fill(ProgramUnderTest& program, const QString& cube, int count)
{
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    while (ProgramUnderTest::liveModels() < count) {
        const int before = ProgramUnderTest::liveModels();
        ProgramUnderTest::answerFileDialogWith(cube);
        program.click(program.item("openButton"));
        QTRY_COMPARE_WITH_TIMEOUT(ProgramUnderTest::liveModels(), before + 1, kWindowWaitMs);
        QVERIFY(program.waitProgressGone());
    }
    QTRY_COMPARE_WITH_TIMEOUT(list->rowCount(), count, kWindowWaitMs);
    for (int row = 0; row < list->rowCount(); ++row)
        list->setModelVisible(row, true);
    list->setSelectAll(false);
    list->onlyCurrModelSelected(0);
    list->setCurrentIndex(0);
    QTRY_COMPARE_WITH_TIMEOUT(list->getSelectedModelNumber(), 1, kWindowWaitMs);
}

// Keys typed into the view ("Ctrl+A,Delete"), or "clear" for the Edit
// menu's Clear plate.
inline void act(ProgramUnderTest& program, const QString& action)
{
    program.item("sceneView")->forceActiveFocus();
    for (const QString& step : action.split(QLatin1Char(','))) {
        if (step == QLatin1String("clear"))
            LoadedFileListModel::getInstance()->deleteAllModels(); // what "Clear plate" calls
        else
            QTest::keySequence(program.window(), QKeySequence(step));
    }
}

} // namespace PlateOfCubes
