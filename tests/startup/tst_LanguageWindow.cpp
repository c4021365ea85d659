#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "app/LanguageSel.h"
#include "common/ProgramUnderTest.h"
#include "settings/ConfigSet.h"

// The Language menu of the running program lists the languages the printer
// allows and switches the interface text at once.
class TestLanguageWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void languageMenuSwitchesTheInterface();
    void menuItemsDockAndStatusBarFollow();
    void cleanupTestCase();

private:
    static int rowOf(const QString& name);
    ProgramUnderTest program{ProgramUnderTest::kShownSoon | ProgramUnderTest::Opaque};
};

void TestLanguageWindow::initTestCase()
{
    QVERIFY(program.start());
}

void TestLanguageWindow::cleanupTestCase()
{
    program.shutdown();
}

int TestLanguageWindow::rowOf(const QString& name)
{
    LanguageSel* languages = LanguageSel::getInstance();
    for (int row = 0; row < languages->rowCount(); ++row)
        if (languages->data(languages->index(row), Qt::UserRole + 1).toString() == name)
            return row;
    return -1;
}

void TestLanguageWindow::languageMenuSwitchesTheInterface()
{
    // The default printer offers the shipped translations.
    const int german = rowOf(QStringLiteral("Deutsch/German"));
    const int english = rowOf(QStringLiteral("English"));
    QVERIFY(german >= 0 && english >= 0);
    QQuickItem* file = program.item(QStringLiteral("fileMenu"));
    QVERIFY(file);
    QCOMPARE(file->property("text").toString(), QStringLiteral("File"));

    program.chooseFromMenu(QStringLiteral("languageMenu"), QStringLiteral("language_%1").arg(german),
                           QStringLiteral("language-menu.png"));
    QTRY_COMPARE(file->property("text").toString(), QStringLiteral("Datei"));
    QCOMPARE(program.item(QStringLiteral("languageMenu"))->property("text").toString(), QStringLiteral("Sprache"));
    QCOMPARE(ConfigSet::getInstance()->getGlobalConfParaS(QStringLiteral("languageName"), QString()),
             QStringLiteral("de"));
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("language-german.png"));

    program.chooseFromMenu(QStringLiteral("languageMenu"), QStringLiteral("language_%1").arg(english));
    QTRY_COMPARE(file->property("text").toString(), QStringLiteral("File"));
}

// Past the menu titles: the items of the menus, the dock bar's buttons and
// the status bar's figures are in the chosen language, and back again.
void TestLanguageWindow::menuItemsDockAndStatusBarFollow()
{
    struct Text
    {
        const char* item;
        const char* english;
        const char* german;
    };
    const Text texts[] = {
        {"newProjectItem", "New project", "Neues Projekt"},
        {"saveProjectItem", "Save project…", "Projekt speichern…"},
        {"quitItem", "Quit", "Beenden"},
        {"undoItem", "Undo", "Rückgängig"},
        {"moveButton", "Move", "Verschieben"},
        {"rotateButton", "Rotate", "Drehen"},
        {"scaleButton", "Scale", "Skalieren"},
        {"mirrorButton", "Mirror", "Spiegeln"},
        {"digHoleButton", "Dig Hole", "Loch bohren"},
        {"redoButton", "Redo", "Wiederholen"},
        {"modelCount", "Models: 0", "Modelle: 0"},
        {"triangleCount", "Triangles: 0", "Dreiecke: 0"},
        {"modelVolume", "Volume: 0.00 ml", "Volumen: 0.00 ml"},
    };
    const auto textOf = [this](const char* name) {
        QQuickItem* item = program.item(QString::fromLatin1(name));
        return item ? item->property("text").toString() : QStringLiteral("(no item %1)").arg(name);
    };
    for (const Text& text : texts)
        QTRY_COMPARE(textOf(text.item), QString::fromUtf8(text.english));

    program.chooseFromMenu(QStringLiteral("languageMenu"),
                           QStringLiteral("language_%1").arg(rowOf(QStringLiteral("Deutsch/German"))));
    QTRY_COMPARE(program.item(QStringLiteral("fileMenu"))->property("text").toString(), QStringLiteral("Datei"));
    for (const Text& text : texts)
        QTRY_COMPARE(textOf(text.item), QString::fromUtf8(text.german));
    program.click(program.item(QStringLiteral("fileMenu")));
    QQuickItem* quit = program.item(QStringLiteral("quitItem"));
    QTRY_VERIFY(quit->isVisible() && quit->opacity() == 1.0);
    program.shot(QStringLiteral("language-german-file-menu.png"));
    program.dismissMenu();
    QTRY_VERIFY(!quit->isVisible());

    program.chooseFromMenu(QStringLiteral("languageMenu"),
                           QStringLiteral("language_%1").arg(rowOf(QStringLiteral("English"))));
    for (const Text& text : texts)
        QTRY_COMPARE(textOf(text.item), QString::fromUtf8(text.english));
}

QTEST_MAIN(TestLanguageWindow)
#include "tst_LanguageWindow.moc"
