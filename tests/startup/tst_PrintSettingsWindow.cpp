#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cmath>

#include "common/ProgramUnderTest.h"
#include "scene/QmlSignalProxy.h"
#include "settings/CurrentMachinePara.h"
#include "slicer/LayerPreviewPort.h"
#include "slicer/PrintSummary.h"
#include "slicer/SlicerJob.h"
#include "ui/MyMessageDialog.h"
#include "view/WindowOpPara.h"

// Printer ▸ Printer settings after a slice, as a user goes: a layer height
// edited there is never written with the slice made before it, whether the
// dialog was opened in the preview or back on the plate; a slice file opened
// for its layers is not made from the settings and stays as it is. A number
// is taken as the keyboard of the user's locale writes it.
class TestPrintSettingsWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void editedLayerHeightIsSlicedAgain_data();
    void editedLayerHeightIsSlicedAgain();
    void openedSliceFileStaysWhenASettingChanges();
    void valueTypedWithoutEnterCountsOnClose_data();
    void valueTypedWithoutEnterCountsOnClose();
    void numberTypedAsTheLocaleWritesIt_data();
    void numberTypedAsTheLocaleWritesIt();

private:
    // Opens the dialog from the menu and answers it, with the keys in it.
    QQuickWindow* openPrinterSettings_();
    // Types the value into the dialog's field of the key, as a user does.
    void editInPrinterSettings_(const QString& key, const QString& value);
    void exportZip_(const QString& path);
    void openSliceFile_(const QString& path);
    void backToThePlate_();

    ProgramUnderTest program;
    QString lastExport;
    int exportNumber = 0;
};

namespace {

const QString zipFilter = QStringLiteral("Zip image(*.zip)");

int previewLayers()
{
    return QmlSignalProxy::getInstance()->getModelTotalLayer();
}

double previewLayerHeight()
{
    const LayerPreviewPort* preview = LayerPreviewPort::current();
    return preview ? preview->printSummary().layerHeight : 0.0;
}

} // namespace

void TestPrintSettingsWindow::initTestCase()
{
    // A 10 mm cube.
    QVERIFY(program.start({QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl")}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitIdle());
}

void TestPrintSettingsWindow::cleanupTestCase()
{
    program.shutdown();
}

QQuickWindow* TestPrintSettingsWindow::openPrinterSettings_()
{
    program.chooseFromMenu(QStringLiteral("printerMenu"), QStringLiteral("printerSettingsItem"));
    auto* dialog = program.window()->findChild<QQuickWindow*>(QStringLiteral("settingDialog"));
    if (QTest::currentTestFailed() || !dialog
        || !QTest::qWaitFor([dialog] { return dialog->isVisible(); }, kWindowWaitMs)
        || !QTest::qWaitForWindowExposed(dialog, kPatientWaitMs))
        return nullptr;
    if (!dialog->isActive()) {
        dialog->requestActivate();
        if (!QTest::qWaitForWindowActive(dialog, kPatientWaitMs))
            return nullptr;
    }
    return dialog;
}

void TestPrintSettingsWindow::editInPrinterSettings_(const QString& key, const QString& value)
{
    QQuickWindow* dialog = openPrinterSettings_();
    QVERIFY2(dialog, "the printer settings did not open");
    QQuickItem* field = ProgramUnderTest::findInTree(dialog->contentItem(), QStringLiteral("settingField:") + key);
    QVERIFY(field);
    program.typeInto(field, value);
    QTRY_COMPARE(CurrentMachinePara::getInstance()->property(qPrintable(key)).toString(), value);
    program.shot(QStringLiteral("print-settings-%1.png").arg(key), dialog);
    dialog->close();
    QTRY_VERIFY(!dialog->isVisible());
}

void TestPrintSettingsWindow::exportZip_(const QString& path)
{
    ProgramUnderTest::answerFileDialogWith(path, zipFilter);
    QVERIFY(program.waitProgressGone(kWindowWaitMs));
    program.click(program.item(QStringLiteral("exportButton")));
    QVERIFY(program.waitProgressGone(kWindowWaitMs));
    QVERIFY2(!MyMessageDialog::getInstance()->getVisible(), qPrintable(MyMessageDialog::getInstance()->getMessage()));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > 0, kWindowWaitMs);
    QVERIFY(program.waitIdle(kWindowWaitMs));
    lastExport = path;
}

void TestPrintSettingsWindow::openSliceFile_(const QString& path)
{
    backToThePlate_();
    ProgramUnderTest::answerFileDialogWith(path);
    program.click(program.item(QStringLiteral("openButton")));
    QTRY_VERIFY_WITH_TIMEOUT(WindowOpPara::getInstance()->uiMode == QLatin1String("preview"), kWindowWaitMs);
    QVERIFY(program.waitIdle(kWindowWaitMs));
    QVERIFY2(!MyMessageDialog::getInstance()->getVisible(), qPrintable(MyMessageDialog::getInstance()->getMessage()));
}

void TestPrintSettingsWindow::backToThePlate_()
{
    if (WindowOpPara::getInstance()->uiMode != QLatin1String("preview"))
        return;
    QVERIFY(program.waitProgressGone());
    program.click(program.item(QStringLiteral("backButton")));
    QTRY_COMPARE(WindowOpPara::getInstance()->uiMode, QStringLiteral("model"));
}

void TestPrintSettingsWindow::editedLayerHeightIsSlicedAgain_data()
{
    QTest::addColumn<bool>("inPreview");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("edited in the preview") << true << "0.05" << "0.1";
    QTest::newRow("edited on the plate after Back") << false << "0.1" << "0.025";
}

void TestPrintSettingsWindow::editedLayerHeightIsSlicedAgain()
{
    QFETCH(bool, inPreview);
    QFETCH(QString, before);
    QFETCH(QString, after);
    backToThePlate_();
    editInPrinterSettings_(QStringLiteral("layerHeight"), before);
    program.slice();
    QVERIFY(program.waitIdle(kWindowWaitMs));
    const int slicedBefore = SlicerJob::getInstance()->layerCount();
    QVERIFY(slicedBefore > 0);
    if (!inPreview)
        backToThePlate_();

    editInPrinterSettings_(QStringLiteral("layerHeight"), after);
    QVERIFY(program.waitIdle());
    // The slice of the old height can be neither shown nor written.
    QTRY_COMPARE(WindowOpPara::getInstance()->uiMode, QStringLiteral("model"));
    QVERIFY(!SlicerJob::getInstance()->sliceDataValid);
    program.slice();
    QVERIFY(program.waitIdle(kWindowWaitMs));
    const int slicedAfter = SlicerJob::getInstance()->layerCount();
    const double ratio = before.toDouble() / after.toDouble();
    const QString seen = QStringLiteral("%1 layers of %2 mm, then %3 of %4 mm")
                             .arg(slicedBefore).arg(before).arg(slicedAfter).arg(after);
    QVERIFY2(std::abs(slicedAfter - slicedBefore * ratio) <= 2, qPrintable(seen));
    QCOMPARE(previewLayerHeight(), after.toDouble());
    program.shot(QStringLiteral("resliced-%1.png").arg(after));

    // The written file, read back through the program, has the new layers.
    const QString path = program.homePath(QStringLiteral("layers%1.zip").arg(++exportNumber));
    exportZip_(path);
    openSliceFile_(path);
    QTRY_COMPARE(previewLayers(), slicedAfter);
    // The file keeps it as a float.
    QCOMPARE(float(previewLayerHeight()), after.toFloat());
}

// The layer height the opened file brings is its own: editing the printer's
// settings leaves the opened layers in the preview, to be written again.
void TestPrintSettingsWindow::openedSliceFileStaysWhenASettingChanges()
{
    QVERIFY(!lastExport.isEmpty());
    openSliceFile_(lastExport);
    const int layers = previewLayers();
    const double height = previewLayerHeight();
    QVERIFY(layers > 0);
    editInPrinterSettings_(QStringLiteral("normalExposureTime"), QStringLiteral("3.5"));
    QVERIFY(program.waitIdle());
    QCOMPARE(WindowOpPara::getInstance()->uiMode, QStringLiteral("preview"));
    QCOMPARE(previewLayers(), layers);

    const QString copy = program.homePath(QStringLiteral("copy%1.zip").arg(++exportNumber));
    exportZip_(copy);
    openSliceFile_(copy);
    QTRY_COMPARE(previewLayers(), layers);
    QCOMPARE(previewLayerHeight(), height);
}

void TestPrintSettingsWindow::valueTypedWithoutEnterCountsOnClose_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("layer height") << "layerHeight" << "0.04";
    QTest::newRow("exposure time") << "normalExposureTime" << "6.5";
}

// Typed, then the dialog closed without Enter: the value is taken, and the
// dialog shows it when it opens again.
void TestPrintSettingsWindow::valueTypedWithoutEnterCountsOnClose()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    backToThePlate_();
    QQuickWindow* dialog = openPrinterSettings_();
    QVERIFY2(dialog, "the printer settings did not open");
    QQuickItem* field = ProgramUnderTest::findInTree(dialog->contentItem(), QStringLiteral("settingField:") + key);
    QVERIFY(field);
    program.typeInto(field, value, false);
    if (QTest::currentTestFailed())
        return;
    dialog->close();
    // Taken as the window hides, before anything else can read the settings.
    QCOMPARE(CurrentMachinePara::getInstance()->property(qPrintable(key)).toString(), value);
    dialog = openPrinterSettings_();
    QVERIFY2(dialog, "the printer settings did not open again");
    QCOMPARE(field->property("text").toString(), value);
    QVERIFY(!field->hasActiveFocus());
    dialog->close();
    QTRY_VERIFY(!dialog->isVisible());
}

void TestPrintSettingsWindow::numberTypedAsTheLocaleWritesIt_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    // Empty: refused, the setting stays.
    QTest::addColumn<QString>("stored");
    QTest::newRow("de comma") << "layerHeight" << "de_DE" << "0,045" << "0.045";
    QTest::newRow("de comma, the number stored") << "layerHeight" << "de_DE" << "0,05" << "0.05";
    QTest::newRow("fr comma") << "layerHeight" << "fr_FR" << "0,03" << "0.03";
    QTest::newRow("de point") << "layerHeight" << "de_DE" << "0.04" << "0.04";
    QTest::newRow("ar digits") << "layerHeight" << "ar_EG" << QString::fromUtf8("٠٫٠٦") << "0.06";
    QTest::newRow("en comma") << "layerHeight" << "en_US" << "0,07" << "";
    QTest::newRow("word") << "layerHeight" << "de_DE" << "abc" << "";
    QTest::newRow("count in ar digits") << "bottomLayerCount" << "ar_EG" << QString::fromUtf8("٧") << "7";
    // A count with a fraction would be read as no bottom layers at all.
    QTest::newRow("count with a fraction") << "bottomLayerCount" << "de_DE" << "5,5" << "";
}

// The setting keeps the number in the program's own form, and the dialog
// opened again shows it so. A comma where the locale groups with it, a
// word, or a fraction for a count, is flagged and not stored: the printer
// would read it as 0.
void TestPrintSettingsWindow::numberTypedAsTheLocaleWritesIt()
{
    QFETCH(QString, key);
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    backToThePlate_();
    CurrentMachinePara* printer = CurrentMachinePara::getInstance();
    const QString before = printer->property(qPrintable(key)).toString();
    QLocale::setDefault(QLocale(locale));
    const auto restoreLocale = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    QQuickWindow* dialog = openPrinterSettings_();
    QVERIFY2(dialog, "the printer settings did not open");
    const auto closeDialog = qScopeGuard([dialog] { dialog->close(); });
    QQuickItem* field = ProgramUnderTest::findInTree(dialog->contentItem(), QStringLiteral("settingField:") + key);
    QVERIFY(field);
    program.typeInto(field, typed);
    if (stored.isEmpty()) {
        QTRY_VERIFY(field->property("flagged").toBool());
        QVERIFY(field->hasActiveFocus());
    } else {
        QTRY_COMPARE(printer->property(qPrintable(key)).toString(), stored);
    }
    dialog->close();
    QTRY_VERIFY(!dialog->isVisible());
    const QString expected = stored.isEmpty() ? before : stored;
    QCOMPARE(printer->property(qPrintable(key)).toString(), expected);

    dialog = openPrinterSettings_();
    QVERIFY2(dialog, "the printer settings did not open again");
    QCOMPARE(field->property("text").toString(), expected);
    QVERIFY(!field->property("flagged").toBool());
    // Back as it was for the next row.
    if (!stored.isEmpty())
        program.typeInto(field, before);
    dialog->close();
    QTRY_VERIFY(!dialog->isVisible());
    QTRY_COMPARE(printer->property(qPrintable(key)).toString(), before);
}

QTEST_MAIN(TestPrintSettingsWindow)
#include "tst_PrintSettingsWindow.moc"
