#include "program/ProgramSession.h"

#include "core/SupportSetPort.h"
#include "formats/ZelDlp.h"
#include "io/MeshLoaderProxy.h"
#include "io/PreviewImageCoderPort.h"
#include "picture/PixelProcessSave.h"
#include "picture/PreviewPaiter.h"
#include "program/FuzzSupportList.h"
#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"
#include "platform/SettingsStorePort.h"
#include "slicer/IslandPixelsPort.h"
#include "slicer/SavingStatePort.h"
#include "support/ScratchFile.h"

#include <QDir>
#include <QGuiApplication>
#include <QtGlobal>

namespace {

PreviewPaiter* previewItem = nullptr;

// The readers log every step; at a few thousand inputs a second that would
// be most of the work.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

template <typename Port, typename Implementation>
Port* made()
{
    return Implementation::getInstance();
}

// The ports start-up installs whose implementations lie in the readers'
// layers or below them; the window's own stay inert.
void installReaderPorts()
{
    PreviewImageCoderPort::installMaker(&made<PreviewImageCoderPort, ZelDlp>);
    SavingStatePort::installMaker(&made<SavingStatePort, MeshLoaderProxy>);
    IslandPixelsPort::installMaker(&made<IslandPixelsPort, PixelProcessSave>);
    SettingsStorePort::installMaker(&made<SettingsStorePort, ConfigSet>);
    static FuzzSupportList supports;
    SupportSetPort::install(&supports);
}

void useSmallPrinter()
{
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    m->resolutionX = 64;
    m->resolutionY = 40;
    m->machineWidth = 128.0;
    m->machineDepth = 80.0;
    m->machineHeight = 150.0;
    m->layerHeight = 0.05;
}

} // namespace

void ProgramSession::start()
{
    if (previewItem)
        return;
    qInstallMessageHandler(quiet);
    const QString config = QString::fromStdString(ScratchFile::folder()) + QStringLiteral("/config");
    QDir().mkpath(config);
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "volmirax-fuzz";
    static char* argv[] = {name, nullptr};
    // Lives as long as the process, as the program's does.
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    Q_UNUSED(application);
    installReaderPorts();
    useSmallPrinter();
    previewItem = new PreviewPaiter;
}

PreviewPaiter& ProgramSession::preview()
{
    start();
    return *previewItem;
}
