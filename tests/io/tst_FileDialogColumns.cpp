#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "common/PatientWaits.h"
#include "io/MyFileDialog.h"

// The open and save dialogs in their detail view, as the program shows them
// where no native dialog stands in: every column shows its whole text.
class TestFileDialogColumns : public QObject
{
    Q_OBJECT
private slots:
    void sizeTypeAndDateShowTheirWholeText();
};

void TestFileDialogColumns::sizeTypeAndDateShowTheirWholeText()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // A scan of this size is shown as "60.0 MiB", wider than the dialog's own column.
    QFile scan(folder.filePath(QStringLiteral("dragon60.stl")));
    QVERIFY(scan.open(QIODevice::WriteOnly));
    QVERIFY(scan.resize(qint64(60) << 20));
    scan.close();

    QFileDialog dialog(nullptr, QStringLiteral("Open File"), folder.path(), QStringLiteral("Models (*.stl)"));
    dialog.setViewMode(QFileDialog::Detail);
    MyFileDialog::fitDetailColumns(dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY2(view, "the dialog's own widget form");
    const auto* files = qobject_cast<const QFileSystemModel*>(view->model());
    QVERIFY(files);
    QTRY_VERIFY(files->index(scan.fileName()).isValid() && view->model()->rowCount(view->rootIndex()) > 0);

    const QHeaderView* header = view->header();
    // What the rows shown need, as any item view tells it.
    const QAbstractItemView* rows = view;
    for (int column = 1; column < header->count(); ++column) {
        const QString name = view->model()->headerData(column, Qt::Horizontal).toString();
        QTRY_VERIFY2(view->columnWidth(column) >= rows->sizeHintForColumn(column), qPrintable(name));
        QVERIFY2(view->columnWidth(column) >= header->sectionSizeHint(column), qPrintable(name));
    }
    QVERIFY2(view->columnWidth(0) > 0, "the name column keeps room");
    const QString shots = qEnvironmentVariable("VOLMIRAX_TEST_SNAPSHOT_DIR");
    if (!shots.isEmpty())
        dialog.grab().save(QDir(shots).filePath(QStringLiteral("file-dialog-columns.png")));
}

QTEST_MAIN(TestFileDialogColumns)
#include "tst_FileDialogColumns.moc"
