/*
 * Starts the program once with an empty plate, picks languages from its Language menu and compares
 * the text properties of live interface items in English, in German and in English again. The test
 * methods share that one running program, so each one leaves the interface in English for the
 * next. A language is found by its name in the list behind the menu, and its row number gives the
 * name of the menu item to choose. Qt Test runs the methods in the order they are declared, and
 * that order counts: the status bar figures are compared while no model is loaded, and the method
 * that opens one comes last.
 */
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "app/LanguageSel.h"
#include "common/ProgramUnderTest.h"
#include "scene/LoadedFileListModel.h"
#include "settings/ConfigSet.h"
#include "view/WindowOpPara.h"

// The Language menu of the running program lists the languages the printer
// allows and switches the interface text at once.
class TestLanguageWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void languageMenuSwitchesTheInterface();
    void menuItemsDockAndStatusBarFollow();
    void otherMenusPanelsAndMessagesFollow_data();
    void otherMenusPanelsAndMessagesFollow();
    // Stays the last test: it leaves a model on the plate, while menuItemsDockAndStatusBarFollow
    // expects "Models: 0".
    void messageFromTheProgramFollows();
    void cleanupTestCase();

private:
    // Only makes the choice and does not wait for its effect, so callers poll a text afterwards.
    void chooseLanguage_(const QString& name);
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

// The name has to match the whole entry, so "German" alone does not find "Deutsch/German". Gives
// -1 when no row matches.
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
    // Checked before the rows go into item names: a language not found would ask the menu for
    // "language_-1".
    QVERIFY(german >= 0 && english >= 0);
    QQuickItem* file = program.item(QStringLiteral("fileMenu"));
    QVERIFY(file);
    // The interface has to start in English, or the change to "Datei" below would prove nothing.
    QCOMPARE(file->property("text").toString(), QStringLiteral("File"));

    program.chooseFromMenu(QStringLiteral("languageMenu"), QStringLiteral("language_%1").arg(german),
                           QStringLiteral("language-menu.png"));
    QTRY_COMPARE(file->property("text").toString(), QStringLiteral("Datei"));
    // Compared without waiting: once the File title is German, the other titles have to be German
    // too.
    QCOMPARE(program.item(QStringLiteral("languageMenu"))->property("text").toString(), QStringLiteral("Sprache"));
    // The setting holds the short code "de", not the name shown in the menu, and has to be stored
    // by the time the titles have changed.
    QCOMPARE(ConfigSet::getInstance()->getGlobalConfParaS(QStringLiteral("languageName"), QString()),
             QStringLiteral("de"));
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("language-german.png"));

    // The next method begins by comparing English texts, so the language goes back here.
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
        // Both texts are UTF-8 and have to be read with fromUtf8: "Rückgängig" and the "…" of the
        // menu items are not Latin-1 bytes here.
        const char* english;
        const char* german;
    };
    // The last three rows hold only with an empty plate. The volume keeps its decimal point in
    // German as well: "0.00", not "0,00".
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
    // Looks the item up anew on each call, so a polling compare reads the present text. A missing
    // item gives a text with its name in it, so the compare fails and says which one instead of
    // reading through a null pointer.
    const auto textOf = [this](const char* name) {
        QQuickItem* item = program.item(QString::fromLatin1(name));
        return item ? item->property("text").toString() : QStringLiteral("(no item %1)").arg(name);
    };
    // The English texts are checked before the switch as well, so that a text stuck in one
    // language fails in one of the three passes.
    for (const Text& text : texts)
        QTRY_COMPARE(textOf(text.item), QString::fromUtf8(text.english));

    program.chooseFromMenu(QStringLiteral("languageMenu"),
                           QStringLiteral("language_%1").arg(rowOf(QStringLiteral("Deutsch/German"))));
    QTRY_COMPARE(program.item(QStringLiteral("fileMenu"))->property("text").toString(), QStringLiteral("Datei"));
    for (const Text& text : texts)
        QTRY_COMPARE(textOf(text.item), QString::fromUtf8(text.german));
    program.click(program.item(QStringLiteral("fileMenu")));
    QQuickItem* quit = program.item(QStringLiteral("quitItem"));
    // Full opacity means the menu has finished fading in, so the picture does not show it half
    // transparent.
    QTRY_VERIFY(quit->isVisible() && quit->opacity() == 1.0);
    program.shot(QStringLiteral("language-german-file-menu.png"));
    program.dismissMenu();
    // The File menu has to be gone before the Language menu is opened below.
    QTRY_VERIFY(!quit->isVisible());

    program.chooseFromMenu(QStringLiteral("languageMenu"),
                           QStringLiteral("language_%1").arg(rowOf(QStringLiteral("English"))));
    for (const Text& text : texts)
        QTRY_COMPARE(textOf(text.item), QString::fromUtf8(text.english));
}

void TestLanguageWindow::chooseLanguage_(const QString& name)
{
    program.chooseFromMenu(QStringLiteral("languageMenu"), QStringLiteral("language_%1").arg(rowOf(name)));
}

// The menus past File, Edit and View, and the rows of the side panels, as
// the properties they show their text by.
void TestLanguageWindow::otherMenusPanelsAndMessagesFollow_data()
{
    QTest::addColumn<QString>("item");
    // Most rows show their text by "text", but sculptSize and hollowThickness carry it in "label".
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("german");
    const struct
    {
        const char* item;
        const char* property;
        const char* english;
        const char* german;
    } rows[] = {
        {"layoutAlongX", "text", "Arrange along X", "Entlang X anordnen"},
        {"layoutPackAll", "text", "Pack all into one cluster", "Alle zu einer Gruppe packen"},
        {"hollowItem", "text", "Hollow…", "Aushöhlen…"},
        {"meshToolsItem", "text", "Mesh tools…", "Netzwerkzeuge…"},
        {"printerSettingsItem", "text", "Printer settings…", "Druckereinstellungen…"},
        {"slicerOptionItem", "text", "Slicer options…", "Schneideoptionen…"},
        {"autoSupportItem", "text", "Auto support", "Automatische Stützen"},
        {"autoOrientItem", "text", "Orient automatically", "Automatisch ausrichten"},
        {"collisionItem", "text", "Check collisions", "Kollisionen prüfen"},
        {"signInItem", "text", "Sign in…", "Anmelden…"},
        {"commandsMenu", "text", "Tools", "Werkzeuge"},
        {"settingsItem", "text", "Settings…", "Einstellungen…"},
        {"aboutItem", "text", "About…", "Über…"},
        {"boolUnion", "text", "Green + Yellow", "Grün + Gelb"},
        {"keepSources", "text", "Keep original model", "Originalmodell behalten"},
        {"splitEdges", "text", "By shared edges", "Nach gemeinsamen Kanten"},
        {"sculptSize", "label", "Size", "Größe"},
        {"sculptRaise", "text", "Raise the surface", "Oberfläche anheben"},
        {"hollowThickness", "label", "Wall thickness:", "Wandstärke:"},
    };
    // Each row is named after its item, so a failure names the item. As a row starts and ends in
    // English, it can also be run alone.
    for (const auto& row : rows)
        QTest::newRow(row.item) << QString::fromLatin1(row.item) << QByteArray(row.property)
                                << QString::fromUtf8(row.english) << QString::fromUtf8(row.german);
}

// Runs once for each row, with the full round from English to German and back.
void TestLanguageWindow::otherMenusPanelsAndMessagesFollow()
{
    QFETCH(QString, item);
    QFETCH(QByteArray, property);
    QFETCH(QString, english);
    QFETCH(QString, german);
    const auto textOf = [&] {
        QQuickItem* shown = program.item(item);
        return shown ? shown->property(property.constData()).toString() : QStringLiteral("(no item %1)").arg(item);
    };
    QTRY_COMPARE(textOf(), english);
    chooseLanguage_(QStringLiteral("Deutsch/German"));
    QTRY_COMPARE(textOf(), german);
    // One row is enough for the picture of the Mesh tools panel; the other rows only compare their
    // text.
    if (item == QLatin1String("boolUnion")) {
        program.chooseFromMenu(QStringLiteral("meshMenu"), QStringLiteral("meshToolsItem"));
        QObject* panel = program.object(QStringLiteral("meshEditPanel"));
        QVERIFY(panel);
        // Visible turns true before a fade has ended, so the opacity is waited for too.
        QTRY_VERIFY(panel->property("visible").toBool() && panel->property("opacity").toReal() == 1.0);
        QVERIFY(program.frames(2));
        program.shot(QStringLiteral("language-german-mesh-tools.png"));
        program.click(program.item(QStringLiteral("meshEditPanelClose")));
        // The panel is closed again before the language changes, so the next row finds the window
        // as this one did.
        QTRY_VERIFY(!panel->property("visible").toBool());
    }
    chooseLanguage_(QStringLiteral("English"));
    QTRY_COMPARE(textOf(), english);
}

// A line the program writes from its own code: the repair's report on the
// progress line, and the dock bar's Open that brings the model.
void TestLanguageWindow::messageFromTheProgramFollows()
{
    chooseLanguage_(QStringLiteral("Deutsch/German"));
    QTRY_COMPARE(program.item(QStringLiteral("fileMenu"))->property("text").toString(), QStringLiteral("Datei"));
    // The answer has to be in place before the click on Open asks for a file.
    ProgramUnderTest::answerFileDialogWith(QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl"));
    program.click(program.item(QStringLiteral("openButton")));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitProgressGone());
    program.chooseFromMenu(QStringLiteral("editMenu"), QStringLiteral("selectAllItem"));
    // The repair works on the selected models, so the selection has to be in before the command is
    // chosen.
    QTRY_VERIFY(LoadedFileListModel::getInstance()->getSelectedModelNumber() == 1);
    program.chooseFromMenu(QStringLiteral("commandsMenu"), QStringLiteral("commands_RepairEntry"));
    QQuickItem* closeHoles = program.item(QStringLiteral("command_CloseAllHoles"));
    QVERIFY(closeHoles);
    // The entry can be visible while its submenu is still opening; a click waits until it has a
    // width and is fully opaque.
    QTRY_VERIFY(closeHoles->isVisible() && closeHoles->width() > 0 && closeHoles->opacity() == 1.0);
    program.click(closeHoles);
    WindowOpPara* view = WindowOpPara::getInstance();
    const QString noHoles = QStringLiteral("Die ausgewählten Modelle haben keine Löcher zum Schließen.");
    // Either outcome of the repair will do, no holes found or holes closed, as long as the line is
    // German. Only the end is compared, so the line may have other text in front. On a failure the
    // line actually shown is printed.
    QTRY_VERIFY2(view->getProgressText().endsWith(noHoles)
                     || view->getProgressText().endsWith(QStringLiteral("geschlossen.")),
                 qPrintable(view->getProgressText()));
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("language-german-repair-line.png"));
    // The menus are used again only after the progress has gone.
    QVERIFY(program.waitProgressGone());
    chooseLanguage_(QStringLiteral("English"));
    QTRY_COMPARE(program.item(QStringLiteral("fileMenu"))->property("text").toString(), QStringLiteral("File"));
}

QTEST_MAIN(TestLanguageWindow)
#include "tst_LanguageWindow.moc"
