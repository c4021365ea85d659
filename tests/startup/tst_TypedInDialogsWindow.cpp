#include <QGuiApplication>
#include <QKeySequence>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>
#include <QVector3D>

#include "app/GlobalPara.h"
#include "common/ProgramUnderTest.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "dental/DentalPanelModel.h"
#include "net/NetSendVersionIIControl.h"
#include "net/UserLogin.h"
#include "scene/CurrentModelPara.h"
#include "scene/LoadedFileListModel.h"
#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"
#include "ui/DialogManage.h"
#include "view/WindowOpPara.h"

namespace dialogfields {

struct Field
{
    const char* tag;
    // Where it is: "printer" (its own window), "dental", "layout", "cut",
    // "net", "program", "login".
    const char* dialog;
    // The field's object name (a number field's or the text field's own).
    const char* name;
    // Where what is taken goes: "machine:<key>", "global:<property>",
    // "config:<key>", "login:<property>", or "value" (the field's own).
    const char* setting;
    const char* typed;
    // What the field refuses; empty when it takes any text.
    const char* refused;
    // Another field of the same dialog.
    const char* neighbour;
    // The button that closes the dialog.
    const char* closeButton;
};

} // namespace dialogfields

// The fields of the dialogs and panels beside the tool panels (the printer's
// settings, the dental label, the layout settings, the plane cut, the
// network sending, the program's settings, the sign-in), as a user leaves them: what was
// typed is taken however the typing ends but Escape, which drops it; a
// number the field cannot take is refused and the field shows the setting
// again; the keys typed in a field never act on the plate.
class TestTypedInDialogsWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void typedIsTakenOrDroppedHoweverTypingEnds_data();
    void typedIsTakenOrDroppedHoweverTypingEnds();
    void keysTypedInAFieldStayThere_data();
    void keysTypedInAFieldStayThere();

private:
    using Field = dialogfields::Field;
    // The field's dialog open for one row; closed, and the setting put back
    // for the next row, when the row ends (also when it fails).
    struct Opened
    {
        Opened(TestTypedInDialogsWindow* test, const QString& tag);
        ~Opened();
        TestTypedInDialogsWindow* test;
        const Field* field;
        QQuickItem* input = nullptr;
        QString before;
    };
    static const Field* fieldNamed_(const QString& tag);
    // Opens the field's dialog; its text input, or null.
    QQuickItem* open_(const Field& f);
    QQuickItem* inputOf_(const Field& f, const char* name) const;
    QQuickWindow* printerSettings_() const;
    void closeEverything_();
    static QString stored_(const Field& f, QQuickItem* input);
    static void store_(const Field& f, QQuickItem* input, const QString& value);

    ProgramUnderTest program;
    Model* model = nullptr;
};


namespace dialogfields {

const Field kFields[] = {
    {"layer height", "printer", "settingField:layerHeight", "machine:layerHeight", "0.035", "abc",
     "settingField:normalExposureTime", "settingDialogClose"},
    {"layer height of 0", "printer", "settingField:layerHeight", "machine:layerHeight", "0.04", "0",
     "settingField:normalExposureTime", "settingDialogClose"},
    {"exposure time", "printer", "settingField:normalExposureTime", "machine:normalExposureTime", "6.5", "-2",
     "settingField:layerHeight", "settingDialogClose"},
    {"bottom layers", "printer", "settingField:bottomLayerCount", "machine:bottomLayerCount", "7", "2,5",
     "settingField:layerHeight", "settingDialogClose"},
    {"dental label", "dental", "dentalLabelText", "global:teethLabel", "bridge 12", "", "dentalLabelHeight",
     "dentalClose"},
    {"dental label height", "dental", "dentalLabelHeight", "global:teethLabelHeight", "1.75", "150",
     "dentalLabelText", "dentalClose"},
    {"layout spacing", "layout", "layoutSpacing", "global:layoutSpacing", "3.5", "-1", "layoutMinDistance",
     "layoutSettingsClose"},
    {"cut height", "cut", "cutPosition", "value", "4.25", "", nullptr, "cutClose"},
    {"printer address", "net", "netSearchAddress", "config:netSendDiscoveryAddress", "127.0.0.9", "",
     "netSendTimeout", "netSendCloseButton"},
    {"network time-out", "net", "netSendTimeout", "global:netSendTimeout", "7500", "100", "netSearchAddress",
     "netSendCloseButton"},
    {"backup folder", "program", "settingAutosavePath", "global:autosavePath", "/tmp/backups here", "",
     "settingMemoryRatio", "settingProDialogClose"},
    {"account", "login", "userLoginAccount", "login:account", "maker 7", "", "userLoginPassword", "userLoginClose"},
    {"password", "login", "userLoginPassword", "login:passwd", "pass word 9", "", "userLoginAccount",
     "userLoginClose"},
};

// What the view's keys change.
struct PlateState
{
    int models = 0;
    int chosen = 0;
    float x = 0;
    float panX = 0, panY = 0;
    bool movePanel = false;

    static PlateState now(const Model* model)
    {
        PlateState s;
        const WindowOpPara* view = WindowOpPara::getInstance();
        s.models = ProgramUnderTest::liveModels();
        s.chosen = LoadedFileListModel::getInstance()->getSelectedModelNumber();
        s.x = model->_m_position.x();
        s.panX = view->panX;
        s.panY = view->panY;
        return s;
    }
    bool operator==(const PlateState& o) const
    {
        return models == o.models && chosen == o.chosen && x == o.x && panX == o.panX && panY == o.panY;
    }
    QString describe() const
    {
        return QStringLiteral("%1 models, %2 chosen, x %3, pan %4/%5")
            .arg(models).arg(chosen).arg(double(x)).arg(double(panX)).arg(double(panY));
    }
};

// An item of a hidden window stays visible itself.
bool shown(const QQuickItem* item)
{
    return item->isVisible() && item->window() && item->window()->isVisible();
}

bool sameText(const QString& a, const QString& b)
{
    bool aNumber = false, bNumber = false;
    const double x = a.toDouble(&aNumber);
    const double y = b.toDouble(&bNumber);
    return aNumber && bNumber ? qAbs(x - y) < 1e-9 : a == b;
}

} // namespace dialogfields

using namespace dialogfields;

const dialogfields::Field* TestTypedInDialogsWindow::fieldNamed_(const QString& tag)
{
    for (const Field& f : kFields)
        if (tag == QLatin1String(f.tag))
            return &f;
    return nullptr;
}

void TestTypedInDialogsWindow::initTestCase()
{
    // A 10 mm cube, moved once so that an undo that got through would show.
    QVERIFY(program.start({QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl")}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitProgressGone());
    model = ModelSet::getInstance()->models().front();
    program.click(program.item("moveButton"));
    QQuickItem* moveX = program.input(QStringLiteral("moveX"));
    QTRY_VERIFY_WITH_TIMEOUT(moveX && moveX->isVisible(), kWindowWaitMs);
    const float to = model->_m_position.x() + 8.0f;
    program.typeInto(moveX, QString::number(double(to)));
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(model->_m_position.x() - to) < 0.01f, kWindowWaitMs);
    QVERIFY(program.waitIdle());
}

void TestTypedInDialogsWindow::cleanupTestCase()
{
    program.shutdown();
}

QQuickWindow* TestTypedInDialogsWindow::printerSettings_() const
{
    return program.window()->findChild<QQuickWindow*>(QStringLiteral("settingDialog"));
}

void TestTypedInDialogsWindow::closeEverything_()
{
    if (QQuickWindow* printer = printerSettings_())
        printer->close();
    DentalPanelModel::getInstance()->setPanelVisible(false);
    DialogManage::getInstance()->setDialogCutVisible(false);
    DialogManage::getInstance()->setDialogSettingProVisible(false);
    NetSendVersionIIControl::getInstance()->setVisible(false);
    if (QQuickItem* layout = program.item("layoutSettingsPanel"))
        layout->setVisible(false);
    UserLogin::getInstance()->setVisible(false);
}

void TestTypedInDialogsWindow::init()
{
    QVERIFY(program.backOnPlate());
    closeEverything_();
    CurrentModelPara::getInstance()->setToolVisible(QStringLiteral("none"));
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    list->onlyCurrModelSelected(0);
    list->setCurrentIndex(0);
    QVERIFY(program.frames(2));
    program.item("sceneView")->forceActiveFocus();
}

QQuickItem* TestTypedInDialogsWindow::inputOf_(const Field& f, const char* name) const
{
    const QString objectName = QLatin1String(name);
    QQuickItem* found = nullptr;
    if (QLatin1String(f.dialog) == QLatin1String("printer")) {
        QQuickWindow* dialog = printerSettings_();
        found = dialog ? ProgramUnderTest::findInTree(dialog->contentItem(), objectName) : nullptr;
    } else {
        found = program.item(objectName);
    }
    if (!found)
        return nullptr;
    // A number field's text input, or the text field itself.
    QQuickItem* input = found->findChild<QQuickItem*>(QStringLiteral("input"));
    return input ? input : found;
}

QQuickItem* TestTypedInDialogsWindow::open_(const Field& f)
{
    const QString dialog = QLatin1String(f.dialog);
    if (dialog == QLatin1String("printer")) {
        program.chooseFromMenu(QStringLiteral("printerMenu"), QStringLiteral("printerSettingsItem"));
        QQuickWindow* window = printerSettings_();
        if (QTest::currentTestFailed() || !window
            || !QTest::qWaitFor([window] { return window->isVisible(); }, kWindowWaitMs)
            || !QTest::qWaitForWindowExposed(window, kPatientWaitMs))
            return nullptr;
        if (!window->isActive()) {
            window->requestActivate();
            if (!QTest::qWaitForWindowActive(window, kPatientWaitMs))
                return nullptr;
        }
    } else if (dialog == QLatin1String("dental")) {
        DentalPanelModel::getInstance()->setPanelVisible(true);
    } else if (dialog == QLatin1String("layout")) {
        program.chooseFromMenu(QStringLiteral("layoutMenuButton"), QStringLiteral("layoutSettings"));
    } else if (dialog == QLatin1String("cut")) {
        DialogManage::getInstance()->setDialogCutVisible(true);
    } else if (dialog == QLatin1String("net")) {
        NetSendVersionIIControl::getInstance()->setVisible(true);
    } else if (dialog == QLatin1String("program")) {
        DialogManage::getInstance()->setDialogSettingProVisible(true);
    } else if (dialog == QLatin1String("login")) {
        UserLogin::getInstance()->setVisible(true);
    }
    QQuickItem* input = nullptr;
    if (!QTest::qWaitFor([&] { return (input = inputOf_(f, f.name)) && input->isVisible() && input->width() > 0; },
                         kWindowWaitMs))
        return nullptr;
    return input;
}

TestTypedInDialogsWindow::Opened::Opened(TestTypedInDialogsWindow* test, const QString& tag)
    : test(test), field(fieldNamed_(tag))
{
    input = field ? test->open_(*field) : nullptr;
    if (input)
        before = stored_(*field, input);
}

TestTypedInDialogsWindow::Opened::~Opened()
{
    test->closeEverything_();
    if (input)
        store_(*field, input, before);
}

QString TestTypedInDialogsWindow::stored_(const Field& f, QQuickItem* input)
{
    const QString setting = QLatin1String(f.setting);
    const QString key = setting.section(':', 1);
    if (setting.startsWith(QLatin1String("machine:")))
        return CurrentMachinePara::getInstance()->property(qPrintable(key)).toString();
    if (setting.startsWith(QLatin1String("global:")))
        return GlobalPara::getInstance()->property(qPrintable(key)).toString();
    if (setting.startsWith(QLatin1String("config:")))
        return ConfigSet::getInstance()->getGlobalConfParaS(key);
    if (setting.startsWith(QLatin1String("login:")))
        return UserLogin::getInstance()->property(qPrintable(key)).toString();
    // The number field's own value.
    return input->parentItem()->property("value").toString();
}

void TestTypedInDialogsWindow::store_(const Field& f, QQuickItem* input, const QString& value)
{
    const QString setting = QLatin1String(f.setting);
    const QString key = setting.section(':', 1);
    if (setting.startsWith(QLatin1String("machine:")))
        CurrentMachinePara::getInstance()->setProperty(qPrintable(key), value);
    else if (setting.startsWith(QLatin1String("global:")))
        GlobalPara::getInstance()->setProperty(qPrintable(key), value);
    else if (setting.startsWith(QLatin1String("config:")))
        ConfigSet::getInstance()->setGlobalConfParaS(key, value);
    else if (setting.startsWith(QLatin1String("login:")))
        UserLogin::getInstance()->setProperty(qPrintable(key), value);
    else
        input->parentItem()->setProperty("value", value.toDouble());
}

void TestTypedInDialogsWindow::typedIsTakenOrDroppedHoweverTypingEnds_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("refusedTyped");
    // A field listed again is there for another text it refuses.
    QSet<QString> endedOnce;
    for (const Field& f : kFields) {
        const bool ownWindow = QLatin1String(f.dialog) == QLatin1String("printer");
        QStringList endings{"Enter", "Tab", "Shift+Tab", "dialog closed", "Escape"};
        if (f.neighbour)
            endings << "other field";
        if (!ownWindow)
            endings << "view";
        else
            endings << "window closed";
        if (endedOnce.contains(QLatin1String(f.name)))
            endings.clear();
        endedOnce.insert(QLatin1String(f.name));
        for (const QString& how : endings)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(f.tag, how))) << f.tag << how << false;
        if (*f.refused)
            for (const char* how : {"Enter", "Tab", "dialog closed"})
                QTest::newRow(qPrintable(QStringLiteral("%1 refused, %2").arg(f.tag, how))) << f.tag << how << true;
    }
}

// Typed into the field and ended one way or another: the setting takes what
// was typed, once, but for Escape; what the field refuses leaves the
// setting as it was (Enter keeps the keys in the field, flagged). Opened
// again, the dialog shows the setting.
void TestTypedInDialogsWindow::typedIsTakenOrDroppedHoweverTypingEnds()
{
    QFETCH(QString, field);
    QFETCH(QString, how);
    QFETCH(bool, refusedTyped);
    const Opened opened(this, field);
    QVERIFY2(opened.input, "the field did not show");
    const Field* f = opened.field;
    QQuickItem* input = opened.input;
    const QString before = opened.before;
    const QString typed = QLatin1String(refusedTyped ? f->refused : f->typed);
    QVERIFY(!sameText(before, typed));
    const PlateState plate = PlateState::now(model);
    QQuickWindow* window = input->window();
    program.typeInto(input, typed, false);
    QVERIFY(!QTest::currentTestFailed());

    if (how == QLatin1String("Enter")) {
        QTest::keyClick(window, Qt::Key_Return);
    } else if (how == QLatin1String("Tab")) {
        QTest::keyClick(window, Qt::Key_Tab);
    } else if (how == QLatin1String("Shift+Tab")) {
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
    } else if (how == QLatin1String("other field")) {
        program.click(inputOf_(*f, f->neighbour));
    } else if (how == QLatin1String("view")) {
        const float w = float(CurrentMachinePara::getInstance()->machineWidth) / 2;
        QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier,
                          program.project(QVector3D(-w * 0.8f, -w * 0.8f, 0)));
    } else if (how == QLatin1String("dialog closed")) {
        program.click(inputOf_(*f, f->closeButton));
    } else if (how == QLatin1String("window closed")) {
        window->close();
    } else if (how == QLatin1String("Escape")) {
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(program.frames(2));
        QCOMPARE(stored_(*f, input), before);
        QVERIFY2(sameText(input->property("text").toString(), before), qPrintable(input->property("text").toString()));
        // Nothing is left over to be taken when the dialog closes.
        if (shown(input))
            program.click(inputOf_(*f, f->closeButton));
    }
    QVERIFY(!QTest::currentTestFailed());
    if (refusedTyped && how == QLatin1String("Enter")) {
        QVERIFY(program.frames(2));
        QVERIFY(input->hasActiveFocus());
        QVERIFY(input->property("flagged").toBool());
        QCOMPARE(stored_(*f, input), before);
        QTest::keyClick(window, Qt::Key_Tab);
        QTRY_VERIFY_WITH_TIMEOUT(!input->hasActiveFocus(), kWindowWaitMs);
    }
    const bool taken = !refusedTyped && how != QLatin1String("Escape");
    // In a window of its own the field may keep the keys after Enter: there
    // is nothing else there for them.
    if (how != QLatin1String("Enter") || input->window() == program.window())
        QTRY_VERIFY_WITH_TIMEOUT(!input->hasActiveFocus(), kWindowWaitMs);
    QVERIFY(program.waitIdle());
    const QString now = stored_(*f, input);
    QVERIFY2(sameText(now, taken ? typed : before), qPrintable(now));
    QVERIFY(!input->property("flagged").toBool());
    // A click on the bare plate chooses nothing, as it should.
    PlateState after = PlateState::now(model);
    if (how == QLatin1String("view"))
        after.chosen = plate.chosen;
    QVERIFY2(after == plate, qPrintable(plate.describe() + QStringLiteral(" -> ") + after.describe()));

    // Opened again, the dialog shows what the setting holds.
    closeEverything_();
    QTRY_VERIFY_WITH_TIMEOUT(!shown(input), kWindowWaitMs);
    input = open_(*f);
    QVERIFY(input);
    QTRY_VERIFY_WITH_TIMEOUT(sameText(input->property("text").toString(), now), kWindowWaitMs);
}

void TestTypedInDialogsWindow::keysTypedInAFieldStayThere_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    const QStringList keys{"Delete", "Backspace", "Space", "Ctrl+A", "Ctrl+Z", "Ctrl+Y", "Ctrl+Shift+Z",
                           "Left,Right", "Up", "Down", "Ctrl+C", "Ctrl+V", "Ctrl+X", "5", "H"};
    for (const char* field :
         {"layer height", "dental label", "layout spacing", "printer address", "backup folder", "account"})
        for (const QString& key : keys)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(field, key))) << field << key;
}

// The cursor in the field, the keys edit its text (or do nothing) and
// neither the plate, the chosen model nor the history moves; the field
// keeps the keys. Undo takes back the field's own typing.
void TestTypedInDialogsWindow::keysTypedInAFieldStayThere()
{
    QFETCH(QString, field);
    QFETCH(QString, keys);
    const Opened opened(this, field);
    QVERIFY2(opened.input, "the field did not show");
    QQuickItem* input = opened.input;
    program.click(input);
    QTRY_VERIFY_WITH_TIMEOUT(input->hasActiveFocus(), kWindowWaitMs);
    const PlateState plate = PlateState::now(model);
    // A history key in a field with typing of its own takes that back,
    // not a step of the plate's history.
    const bool historyKey = keys.startsWith(QLatin1String("Ctrl+Z")) || keys.startsWith(QLatin1String("Ctrl+Y"))
                            || keys.startsWith(QLatin1String("Ctrl+Shift+Z"));
    const QString untyped = input->property("text").toString();
    if (historyKey)
        ProgramUnderTest::typeText(input->window(), QStringLiteral("5"));
    for (const QString& key : keys.split(','))
        QTest::keySequence(input->window(), QKeySequence(key));
    QVERIFY(program.waitIdle());
    QVERIFY(program.frames(2));
    const PlateState after = PlateState::now(model);
    QVERIFY2(after == plate, qPrintable(plate.describe() + QStringLiteral(" -> ") + after.describe()));
    QVERIFY(input->hasActiveFocus());
    if (keys == QLatin1String("Ctrl+Z"))
        QCOMPARE(input->property("text").toString(), untyped);
    // Dropped, for the next row.
    QTest::keyClick(input->window(), Qt::Key_Escape);
}

QTEST_MAIN(TestTypedInDialogsWindow)
#include "tst_TypedInDialogsWindow.moc"
