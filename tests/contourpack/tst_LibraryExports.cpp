#include <QLibrary>
#include <QTest>

#include "contourpack.h"

// The main program finds the two entry points by name at run time, so they
// must be exported unmangled, and nothing internal should be.
class TestLibraryExports : public QObject
{
    Q_OBJECT
private slots:
    void resolvesEntryPointsByName();
    void keepsInternalsHidden();
};

void TestLibraryExports::resolvesEntryPointsByName()
{
    QLibrary library(QStringLiteral(CONTOURPACK_LIBRARY_PATH));
    QVERIFY2(library.load(), qPrintable(library.errorString()));
    const auto slcToData = reinterpret_cast<ContourpackSlcToDataFn>(library.resolve("SlcToData"));
    const auto result = reinterpret_cast<ContourpackResultFn>(library.resolve("Result"));
    QVERIFY(slcToData);
    QVERIFY(result);
    QCOMPARE(slcToData("", "", "", 8000, 50, 1, 0), int(CONTOURPACK_SOURCE_EMPTY));
    QCOMPARE(result("0"), int(CONTOURPACK_NOTHING_TO_CANCEL));
    library.unload();
}

void TestLibraryExports::keepsInternalsHidden()
{
    QLibrary library(QStringLiteral(CONTOURPACK_LIBRARY_PATH));
    QVERIFY2(library.load(), qPrintable(library.errorString()));
    QVERIFY(!library.resolve("_ZN16ConversionStatus8instanceEv"));
    QVERIFY(!library.resolve("_ZN17SlcToQdtConverter3runEv"));
    library.unload();
}

QTEST_GUILESS_MAIN(TestLibraryExports)
#include "tst_LibraryExports.moc"
