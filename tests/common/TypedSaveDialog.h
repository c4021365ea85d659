#pragma once

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QTest>
#include <QTimer>

#include "common/ProgramUnderTest.h"
#include "io/MyFileDialog.h"

// A user at the program's own save dialog: picks the filter and types the
// name over the proposed one, confirmed with Return.
struct TypedSave
{
    QString filter;
    QString name;
    bool filterFound = false;
    bool stayedOpen = false;
};

// Runs the program's widget dialog for the request and types into it as
// the save asks.
inline MyFileDialog::Answer typeIntoSaveDialog(const MyFileDialog::Request& request, TypedSave* save)
{
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&poll, save] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll.stop();
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // No filter named: the one the dialog proposes.
        const int wanted = !types ? -1 : save->filter.isEmpty() ? types->currentIndex() : types->findText(save->filter);
        save->filterFound = wanted >= 0;
        if (name && save->filterFound) {
            types->setFocus();
            QTest::keyClick(types, Qt::Key_Home);
            for (int i = 0; i < wanted; ++i)
                QTest::keyClick(types, Qt::Key_Down);
            QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
            ProgramUnderTest::typeText(name, save->name);
            QTest::keyClick(name, Qt::Key_Return);
        }
        // A dialog that did not take the name would hold the test for good.
        if (dialog->isVisible()) {
            save->stayedOpen = true;
            dialog->reject();
        }
    });
    poll.start();
    return MyFileDialog::runWidgetDialog(request);
}
