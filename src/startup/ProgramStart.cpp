#include "startup/ProgramStart.h"

#include "app/CrashDialog.h"
#include "app/GlobalPara.h"
#include "app/MessageLog.h"
#include "app/RecentFileListModel.h"
#include "app/Theme.h"
#include "formats/SliceFileFormat.h"
#include "formats/SlicerJobLayerSource.h"
#include "io/MyFileDialog.h"
#include "jobs/JobSequence.h"
#include "net/CheckUpdate.h"
#include "net/NetSendTransferStation.h"
#include "net/NetSendVersionIIControl.h"
#include "net/NetSendVersionIISetup.h"
#include "net/WebServicesStart.h"
#include "platform/PcInfo.h"
#include "settings/ConfigSet.h"
#include "settings/SoftControl.h"
#include "slicer/SlicerJob.h"
#include "slicer/SlicerJobPool.h"
#include "startup/BuiltinFormats.h"
#include "startup/CommandLineFiles.h"
#include "startup/EarlyMessageLog.h"
#include "startup/GraphicsQuality.h"
#include "startup/PortWiring.h"
#include "startup/QmlSingletons.h"
#include "startup/ReleaseNotesDecision.h"
#include "startup/SplashScreen.h"
#include "startup/StartupLog.h"
#include "startup/TerminationSignals.h"
#include "ui/MyMessageDialog.h"
#include "view/OpenGLEnv.h"
#include "view/render/TemplateSpheres.h"
#include "view/WindowOpPara.h"
#include "jobs/GuiThreadCall.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QPalette>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScreen>
#include <QSplashScreen>
#include <QTextCodec>
#include <QThread>

namespace {

// The renderer choice of the desktop is left alone while the program starts;
// a value the user set is back once the window is there.
class OpenGlOverride
{
public:
    OpenGlOverride() : wasSet_(qEnvironmentVariableIsSet("QT_OPENGL")), saved_(qgetenv("QT_OPENGL"))
    {
        if (wasSet_)
            qputenv("QT_OPENGL", "software--");
    }
    void restore() const
    {
        if (wasSet_)
            qputenv("QT_OPENGL", saved_);
    }

private:
    bool wasSet_;
    QByteArray saved_;
};

void showFatalGraphicsMessage(const QString& text)
{
    postToGuiThread([text] { CrashDialog::getInstance()->show(text, 1); });
}

} // namespace

void ProgramStart::installLog()
{
    EarlyMessageLog::install();
}

ProgramStart::ProgramStart() = default;

ProgramStart::~ProgramStart()
{
    engine_.reset();
    splash_.reset();
    SliceFileFormat::setLayerSource(nullptr);
}

bool ProgramStart::start(int argc, char** argv, float devicePixelRatio)
{
    const OpenGlOverride openGl;
    EarlyMessageLog::handOver(&messageHandler);
    TerminationSignals::install();
    wireProgram_();
    SoftControl::getInstance()->setApplication(QCoreApplication::instance());
    WindowOpPara* view = WindowOpPara::getInstance();
    view->devicePixelRatio = devicePixelRatio;
    view->softwareVersion = QString::fromLatin1(kVersionText);
    logIdentity_();
    storeScreenGeometry_();

    const CommandLineFiles commandLine(argc, argv);
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("utf-8"));
    GraphicsQuality::applyToDefaultFormat(GraphicsQuality::sampleCount(ConfigSet::getInstance()));

    const double scale = Theme::getInstance()->r;
    showSplash_(scale);
    registerQmlTypes();
    registerQmlSingletons();
    releaseNotes_ = std::make_unique<ReleaseNotesDecision>(PcInfo::getInstance(), CheckUpdate::getInstance(),
                                                           ConfigSet::getInstance());
    UpdateDialogPort::install(releaseNotes_.get());
    startServices_();
    commandLine.handTo(MyFileDialog::getInstance());
    setApplicationFont_(scale);
    switchLanguage_();
    if (!loadWindow_(scale))
        return false;

    MyFileDialog::getInstance()->loadFileFromArgument();
    splash_->hide();
    openGl.restore();
    offerRecovery_();
    return true;
}

// The lower layers reach the window through ports, and saves take their
// layers from the slicing job.
void ProgramStart::wireProgram_()
{
    installWindowPorts();
    installBuiltinFormats();
    slicedLayers_ = std::make_unique<SlicerJobLayerSource>(*SlicerJob::getInstance(), *SlicerJobPool::getInstance());
    SliceFileFormat::setLayerSource(slicedLayers_.get());
    OpenGLEnv::setFatalMessageHandler(&showFatalGraphicsMessage);
}

void ProgramStart::logIdentity_() const
{
    qCDebug(startupLog) << "Software Version:" << kVersionText;
    qCDebug(startupLog) << "Operation system" << PcInfo::getDeviceType();
    qCDebug(startupLog) << "applicationFilePath():" << QCoreApplication::applicationFilePath();
}

// Stored before the theme is first used: its display scale follows the screen.
void ProgramStart::storeScreenGeometry_() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    WindowOpPara* view = WindowOpPara::getInstance();
    view->screenGeometry = screen->geometry();
    view->availableGeometry = screen->availableGeometry();
    qCDebug(startupLog) << "screenRect" << view->screenGeometry << "available:" << view->availableGeometry;
}

void ProgramStart::showSplash_(double displayScale)
{
    engine_ = std::make_unique<QQmlApplicationEngine>();
    splash_ = std::make_unique<QSplashScreen>(SplashScreen::render(QStringLiteral(":/images/vexilFreeSplash.svg"), displayScale));
    splash_->show();
}

// The printer link's broker and file server listen only where the settings
// put the printers (this computer until the user names their network); the
// web services stay off until the user turns them on.
void ProgramStart::startServices_()
{
    loadTemplateSpheres();
    setupNetSendVersionII(NetSendTransferStation::getInstance().data());
    startWebServices();
}

void ProgramStart::setApplicationFont_(double displayScale) const
{
    const QString file = ConfigSet::getInstance()->getPath(13, QStringLiteral("msyh.ttf"));
    const int id = QFontDatabase::addApplicationFont(file);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    // Without that font file, the theme's own family (with CJK coverage).
    const QString family = families.isEmpty() ? Theme::getInstance()->getFontFamily(QStringLiteral("default"))
                                              : families.first();
    QFont font(family);
    font.setPixelSize(int(12 * displayScale));
    QGuiApplication::setFont(font);
    qCDebug(startupLog) << "current font:" << QGuiApplication::font().family();
    qCDebug(startupLog) << "default font:" << QGuiApplication::font().defaultFamily();
}

void ProgramStart::switchLanguage_()
{
    GlobalPara* settings = GlobalPara::getInstance();
    QObject::connect(settings, &GlobalPara::retranslateSig, engine_.get(), &QQmlEngine::retranslate);
    settings->switchLanguage(settings->getLanguageName());
}

// The controls take the theme's colours: a dark palette over the Fusion style.
void ProgramStart::applyThemePalette_() const
{
    const Theme* theme = Theme::getInstance();
    const QColor window = theme->getColor(QStringLiteral("panelBackground"));
    const QColor text = theme->getColor(QStringLiteral("textNormal"));
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, theme->getColor(QStringLiteral("fieldBackground")));
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, theme->getColor(QStringLiteral("barBackground")));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, theme->getColor(QStringLiteral("accent")));
    palette.setColor(QPalette::HighlightedText, theme->getColor(QStringLiteral("accentText")));
    palette.setColor(QPalette::ToolTipBase, window);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Disabled, QPalette::Text, theme->getColor(QStringLiteral("textDisabled")));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, theme->getColor(QStringLiteral("textDisabled")));
    QGuiApplication::setPalette(palette);
}

bool ProgramStart::loadWindow_(double displayScale)
{
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    applyThemePalette_();
    engine_->rootContext()->setContextProperty(QStringLiteral("T_r"), float(displayScale));
    engine_->load(QUrl(QStringLiteral("qrc:/main.qml")));
    return !engine_->rootObjects().isEmpty();
}

// A backup of a run that did not end normally is offered once the window is
// there. It keeps its name until the user has answered, so that this run's
// own backups cannot overwrite it before a yes; after the answer it becomes
// this run's backup, opened on a yes and removed at the end of a normal run
// either way.
void ProgramStart::offerRecovery_() const
{
    GlobalPara* settings = GlobalPara::getInstance();
    if (!settings->isAutosaveDialogVisible())
        return;
    const QString orphan = settings->autosaveFilePath(settings->getAutosavePath(), true);
    auto adoptBackup = [orphan] {
        GlobalPara* settings = GlobalPara::getInstance();
        const QString mine = settings->autosaveFilePath(settings->getAutosavePath(), false);
        QFile::remove(mine);
        QFile::rename(orphan, mine);
        return mine;
    };
    MyMessageDialog::getInstance()->showYesNo(
        QCoreApplication::translate("ProgramStart", "Information"),
        QCoreApplication::translate("ProgramStart", "The program did not shut down normally. Do you want to recover "
                                                    "from the last automatic backup?"),
        [adoptBackup](void*) { WindowOpPara::getInstance()->loadFile(adoptBackup()); },
        [adoptBackup](void*) { adoptBackup(); }, nullptr);
}

QQuickWindow* ProgramStart::window() const
{
    if (!engine_ || engine_->rootObjects().isEmpty())
        return nullptr;
    return qobject_cast<QQuickWindow*>(engine_->rootObjects().first());
}

void ProgramStart::shutdown()
{
    stopRunningWork_();
    ConfigSet::getInstance()->saveAllCfg();
    if (!RecentFileListModel::getInstance()->save())
        qCWarning(startupLog) << "the list of recent files was not saved";
    NetSendVersionIIControl::getInstance()->clearClients();
}

// A slice or a save still running when the window closed is cancelled, and
// the job thread is given a bounded time to end it.
void ProgramStart::stopRunningWork_() const
{
    JobSequence* jobs = JobSequence::getInstance();
    jobs->cancelCurrentJob();
    QElapsedTimer waited;
    waited.start();
    while (!jobs->isIdle() && waited.elapsed() < kJobStopTimeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    if (!jobs->isIdle())
        qCWarning(startupLog) << "The running work did not stop within" << kJobStopTimeoutMs
                              << "ms; the program ends anyway.";
}
