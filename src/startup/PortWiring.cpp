#include "startup/PortWiring.h"

#include "app/CmdRecord.h"
#include "app/CrashDialog.h"
#include "app/DebugInfoModel.h"
#include "app/EditPo.h"
#include "app/GlobalPara.h"
#include "app/IconContainerManage.h"
#include "app/IslandInfoListModel.h"
#include "app/MultiProfileModel.h"
#include "app/RecentFileListModel.h"
#include "app/Theme.h"
#include "autosupport/AutoSupportAccess.h"
#include "autosupport/AutoSupportToolOperations.h"
#include "autosupport/zqAddSupport.h"
#include "dental/DentalOperations.h"
#include "formats/ZelDlp.h"
#include "io/MeshLoaderProxy.h"
#include "io/MyFileDialog.h"
#include "layout/LayoutOperations.h"
#include "meshedit/DigHoleOp.h"
#include "meshedit/MeshEditOperations.h"
#include "picture/PictureLayerListModel.h"
#include "picture/PixelProcessSave.h"
#include "picture/ScreenShot.h"
#include "plugin/PluginManager.h"
#include "scene/AreaSelectData.h"
#include "scene/CalModelVolume.h"
#include "scene/CurrentModelPara.h"
#include "scene/LoadedFileListModel.h"
#include "scene/QmlSignalProxy.h"
#include "scene/WindowOpHub.h"
#include "settings/ConfigSet.h"
#include "support/SupportPara.h"
#include "supportmode/SupportSet.h"
#include "tools/ToolsProxy.h"
#include "ui/CommandContainerPort.h"
#include "ui/DialogManage.h"
#include "ui/MyMessageDialog.h"
#include "view/render/AreaSelectPick.h"
#include "view/render/ToolHandleRender.h"
#include "view/WindowOpPara.h"

namespace {
SupportEngine* makeSupportEngine()
{
    return new zqAddSupport();
}

// The port's maker: the implementation's own getInstance, so that the window's
// objects are made when first needed, as they would be if called directly.
template <typename Port, typename Implementation>
Port* made()
{
    return Implementation::getInstance();
}

PluginCatalogPort* madePluginManager()
{
    return PluginManager::getInstance().data();
}
} // namespace

void installWindowPorts()
{
    ViewStatePort::installMaker(&made<ViewStatePort, WindowOpPara>);
    WindowOpHub::installMaker(&made<WindowOpHub, WindowOpPara>);
    MessagePort::installMaker(&made<MessagePort, MyMessageDialog>);
    CrashReportPort::installMaker(&made<CrashReportPort, CrashDialog>);
    CommandRecorderPort::installMaker(&made<CommandRecorderPort, CmdRecord>);
    RecentFilesPort::installMaker(&made<RecentFilesPort, RecentFileListModel>);
    SignalHubPort::installMaker(&made<SignalHubPort, QmlSignalProxy>);
    ToolDialogsPort::installMaker(&made<ToolDialogsPort, DialogManage>);
    // The selection's one instance is the view's pick pass.
    AreaSelectData::setMaker(&AreaSelectPick::make);
    AreaSelectionPort::installMaker(&made<AreaSelectionPort, AreaSelectData>);
    ThemePort::installMaker(&made<ThemePort, Theme>);
    ModelPanelPort::installMaker(&made<ModelPanelPort, CurrentModelPara>);
    GlobalParaPort::installMaker(&made<GlobalParaPort, GlobalPara>);
    SupportParaPort::installMaker(&made<SupportParaPort, SupportPara>);
    SupportSetPort::installMaker(&made<SupportSetPort, SupportSet>);
    PluginCatalogPort::installMaker(&madePluginManager);
    ModelListPort::installMaker(&made<ModelListPort, LoadedFileListModel>);
    CommandContainerPort::installMaker(&made<CommandContainerPort, IconContainerManage>);
    MultiProfileSwitchPort::installMaker(&made<MultiProfileSwitchPort, MultiProfileModel>);
    MultiProfileWalkPort::installMaker(&made<MultiProfileWalkPort, MultiProfileModel>);
    IslandListPort::installMaker(&made<IslandListPort, SpecificIslandInfoListModel>);
    PictureDesignerPort::installMaker(&made<PictureDesignerPort, PictureLayerListModel>);
    FileDialogPort::installMaker(&made<FileDialogPort, MyFileDialog>);
    ExportFilterPort::installMaker(&made<ExportFilterPort, MyFileDialog>);
    OperationSignalPort::installMaker(&made<OperationSignalPort, ToolsProxy>);
    VolumeJobPort::installMaker(&made<VolumeJobPort, CalModelVolume>);
    HoleMarkerPort::installMaker(&made<HoleMarkerPort, DigHoleOp>);
    PreviewImageCoderPort::installMaker(&made<PreviewImageCoderPort, ZelDlp>);
    SavingStatePort::installMaker(&made<SavingStatePort, MeshLoaderProxy>);
    IslandPixelsPort::installMaker(&made<IslandPixelsPort, PixelProcessSave>);
    ScreenCapturePort::installMaker(&made<ScreenCapturePort, ScreenShot>);
    SettingsStorePort::installMaker(&made<SettingsStorePort, ConfigSet>);
    TranslationEditorPort::installMaker(&made<TranslationEditorPort, EditPo>);
    SectionDebugPort::installMaker(&made<SectionDebugPort, DebugInfoModel>);
    installMeshEditOperations();
    HandleRenderPort::installMaker(&made<HandleRenderPort, ToolHandleRender>);
    SupportEngine::installFactory(&makeSupportEngine);
    installLayoutOperations();
    installDentalOperations();
    AutoSupportPort::installMaker(&made<AutoSupportPort, AutoSupportAccess>);
    installAutoSupportToolOperations();
}
