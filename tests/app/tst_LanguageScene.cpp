// Language selection as a user meets it: a running QML scene shows its
// texts in the language picked from the list, and the program comes back
// in that language after a restart.
#include "app/GlobalPara.h"
#include "app/LanguageSel.h"
#include "common/PatientWaits.h"
#include "settings/ConfigSet.h"

#include <QApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
const char* const kRestartedRun = "VOLMIRAX_LANGUAGE_SCENE_RESTARTED";

// A scene with one translated text, retranslated when the language switches
// (as the program's start-up connects it).
std::unique_ptr<QQuickView> showScene()
{
    auto view = std::make_unique<QQuickView>();
    QObject::connect(GlobalPara::getInstance(), &GlobalPara::retranslateSig, view->engine(),
                     &QQmlEngine::retranslate);
    const QByteArray scene = "import QtQuick 2.15\n"
                             "Text { text: qsTranslate(\"RepairInfoModel\", \"Broken Edge(%1)\").arg(2) }\n";
    view->setSource(QUrl(QStringLiteral("data:text/plain,") + QUrl::toPercentEncoding(scene)));
    view->show();
    return view;
}

QString sceneText(QQuickView& view)
{
    return view.rootObject()->property("text").toString();
}

// The second run: starts as the program does (the stored language is
// switched to, then the language list is made) and prints the scene's text.
int restartedRun()
{
    GlobalPara* settings = GlobalPara::getInstance();
    settings->switchLanguage(settings->getLanguageName());
    LanguageSel::getInstance();
    std::unique_ptr<QQuickView> view = showScene();
    QTextStream(stdout) << sceneText(*view) << "\n" << LanguageSel::getInstance()->getCurrentLanguageName() << "\n";
    return 0;
}
} // namespace

class tst_LanguageScene : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pickingALanguageSwitchesTheScene();
    void languageSurvivesARestart();
};

void tst_LanguageScene::initTestCase()
{
    ConfigSet* store = ConfigSet::getInstance();
    QVERIFY(store->configDir.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    store->setMachineConfParaS("supportLang", "en,de", false);
    emit store->changeMachineSig();
}

void tst_LanguageScene::pickingALanguageSwitchesTheScene()
{
    LanguageSel* languages = LanguageSel::getInstance();
    languages->set_currentIndexByUniqueName("en");
    std::unique_ptr<QQuickView> view = showScene();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    QCOMPARE(sceneText(*view), QStringLiteral("Broken Edge(2)"));
    languages->set_currentIndexByUniqueName("de");
    QCOMPARE(sceneText(*view), QStringLiteral("Defekte Kante(2)"));
    // English needs no translation file: the source texts come back.
    languages->set_currentIndexByUniqueName("en");
    QCOMPARE(sceneText(*view), QStringLiteral("Broken Edge(2)"));
    languages->set_currentIndexByUniqueName("de");
    QCOMPARE(sceneText(*view), QStringLiteral("Defekte Kante(2)"));
}

void tst_LanguageScene::languageSurvivesARestart()
{
    ConfigSet::getInstance()->saveAllCfg();
    QProcess again;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kRestartedRun, "1");
    again.setProcessEnvironment(environment);
    again.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(again.waitForFinished(kPatientWaitMs));
    QCOMPARE(again.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(again.readAllStandardOutput()).split('\n');
    QCOMPARE(lines.value(0), QStringLiteral("Defekte Kante(2)"));
    QCOMPARE(lines.value(1), QStringLiteral("Deutsch/German"));
}

static int languageSceneMain(int argc, char** argv)
{
    // Both runs share one configuration home: the first names it.
    std::unique_ptr<QTemporaryDir> home;
    if (!qEnvironmentVariableIsSet(kRestartedRun)) {
        home = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", home->path().toUtf8());
    }
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kRestartedRun))
        return restartedRun();
    tst_LanguageScene test;
    return QTest::qExec(&test, argc, argv);
}
VOLMIRAX_TEST_ENTRY(languageSceneMain)

#include "tst_LanguageScene.moc"
