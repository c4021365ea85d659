#include "startup/QmlSingletons.h"

#include "app/CrashDialog.h"
#include "app/DebugInfoModel.h"
#include "app/EditPo.h"
#include "app/EditPoModel.h"
#include "app/ExampleListModel.h"
#include "app/FloatWindowManage.h"
#include "app/GlobalPara.h"
#include "app/IconContainerManage.h"
#include "app/IconContainerModel.h"
#include "app/IslandInfoListModel.h"
#include "app/LanguageSel.h"
#include "app/MultiProfileModel.h"
#include "app/MyTest.h"
#include "app/RecentFileListModel.h"
#include "app/Theme.h"
#include "dental/DentalPanelModel.h"
#include "io/MeshFaceSet.h"
#include "io/MyFileDialog.h"
#include "jobs/JobSequence.h"
#include "layout/SectionPreviewModel.h"
#include "meshedit/BoolOperationOp.h"
#include "meshedit/DigHoleOp.h"
#include "net/CheckUpdate.h"
#include "net/NetAdvert.h"
#include "net/NetFileModel.h"
#include "net/NetSendClientModel.h"
#include "net/NetSendClientModelItem.h"
#include "net/NetSending.h"
#include "net/NetSendingModel.h"
#include "net/NetSendVersionIIControl.h"
#include "net/NetworkProxy.h"
#include "net/PostUserInfo.h"
#include "net/PreviewMachineListModel.h"
#include "net/SmabaSharedFolder.h"
#include "net/UserLogin.h"
#include "picture/PictureLayerListModel.h"
#include "picture/PictureLayerPainter.h"
#include "picture/PixelProcessSave.h"
#include "picture/PreviewPaiter.h"
#include "picture/ScreenShot.h"
#include "picture/ScreenShotPainter.h"
#include "platform/PcInfo.h"
#include "plugin/PluginManager.h"
#include "plugin/PluginsModel.h"
#include "scene/CurrentModelPara.h"
#include "scene/LoadedFileListModel.h"
#include "scene/QmlSignalProxy.h"
#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"
#include "settings/MachineListModel.h"
#include "settings/VendorListModel.h"
#include "slicer/LonelyIsland.h"
#include "slicer/LonelyIslandTools.h"
#include "slicer/Slicer.h"
#include "support/SupportPara.h"
#include "supportmode/SupportSet.h"
#include "tools/ToolsProxy.h"
#include "ui/CollisionDetectModel.h"
#include "ui/DialogManage.h"
#include "ui/MyMessageDialog.h"
#include "ui/RepairInfoModel.h"
#include "ui/SuspendDetectModel.h"
#include "ui/SymmetricalSupportModel.h"
#include "view/MainWindow.h"
#include "view/MeasurePainter.h"
#include "view/OpenGLItem.h"
#include "view/QmlOpenglTexture.h"
#include "view/render/OpenGlHelper.h"
#include "view/SelectPainter.h"
#include "view/WindowOpPara.h"

#include <QQmlEngine>
#include <QSharedPointer>

const char* const kQmlModuleUri = "Vexil";

namespace {

template <typename T>
T* rawInstance(T* instance)
{
    return instance;
}

// The plug-in registry is shared; QML gets the object the share holds.
template <typename T>
T* rawInstance(const QSharedPointer<T>& instance)
{
    return instance.data();
}

template <typename T>
QObject* singletonFactory(QQmlEngine*, QJSEngine*)
{
    QObject* instance = rawInstance(T::getInstance());
    // The objects outlive any engine: an engine must never delete them.
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

template <typename T>
void registerSingleton(const char* qmlName)
{
    qmlRegisterSingletonType<T>(kQmlModuleUri, 1, 0, qmlName, &singletonFactory<T>);
    rawInstance(T::getInstance());
}

} // namespace

// The creatable types, in start-up's order.
void registerQmlTypes()
{
    qmlRegisterType<MainWindow>(kQmlModuleUri, 1, 0, "MainWindow");
    qmlRegisterType<PreviewPaiter>(kQmlModuleUri, 1, 0, "PreviewPaiter");
    qmlRegisterType<ScreenShotPainter>(kQmlModuleUri, 1, 0, "ScreenShotPainter");
    qmlRegisterType<PictureLayerPainter>(kQmlModuleUri, 1, 0, "PictureLayerPainter");
    qmlRegisterType<IconContainerModel>(kQmlModuleUri, 1, 0, "IconContainerModel");
    qmlRegisterType<SelectPainter>(kQmlModuleUri, 1, 0, "SelectPainter");
    qmlRegisterType<MeasurePainter>(kQmlModuleUri, 1, 0, "MeasurePainter");
    qmlRegisterType<OpenGLItem>(kQmlModuleUri, 1, 0, "OpenGLItem");
    qmlRegisterType<NetSendClientModel>(kQmlModuleUri, 1, 0, "NetSendClientModel");
    qmlRegisterUncreatableType<NetSendClientModelItem>(kQmlModuleUri, 1, 0, "NetSendClientModelItem", "a printer row");
}

void registerQmlSingletons()
{
    registerSingleton<ToolsProxy>("ToolsProxy");
    registerSingleton<WindowOpPara>("WindowOpPara");
    registerSingleton<ConfigSet>("ConfigSet");
    registerSingleton<SupportSet>("SupportSet");
    registerSingleton<SupportPara>("SupportPara");
    registerSingleton<LoadedFileListModel>("LoadedFileListModel");
    registerSingleton<CurrentModelPara>("CurrentModelPara");
    registerSingleton<MachineListModel>("MachineListModel");
    registerSingleton<JobSequence>("JobSequence");
    registerSingleton<CurrentMachinePara>("CurrentMachinePara");
    registerSingleton<Slicer>("Slice");
    registerSingleton<DigHoleOp>("DigHoleOp");
    registerSingleton<BoolOperationOp>("BoolOperationOp");
    registerSingleton<MyFileDialog>("MyFileDialog");
    registerSingleton<GlobalPara>("GlobalPara");
    registerSingleton<MeshFaceSet>("MeshFaceSet");
    registerSingleton<PcInfo>("PcInfo");
    registerSingleton<PluginManager>("PluginManager");
    registerSingleton<CrashDialog>("CrashDialog");
    registerSingleton<MyMessageDialog>("MyMessageDialog");
    registerSingleton<MyTest>("MyTest");
    registerSingleton<RecentFileListModel>("RecentFileListModel");
    registerSingleton<ExampleListModel>("ExampleListModel");
    registerSingleton<Theme>("Theme");
    registerSingleton<Theme>("T");
    registerSingleton<IconContainerManage>("IconContainerManage");
    registerSingleton<FloatWindowManage>("FloatWindowManage");
    registerSingleton<DialogManage>("DialogManage");
    registerSingleton<MultiProfileModel>("MultiProfileModel");
    registerSingleton<VendorListModel>("VendorListModel");
    registerSingleton<SymmetricalSupportModel>("SymmetricalSupportModel");
    registerSingleton<SuspendDetectModel>("SuspendDetectModel");
    registerSingleton<CollisionDetectModel>("CollisionDetectModel");
    registerSingleton<PictureLayerListModel>("PictureLayerListModel");
    registerSingleton<DebugInfoModel>("DebugInfoModel");
    registerSingleton<QmlSignalProxy>("QmlSignalProxy");
    registerSingleton<LonelyIsland>("LonelyIsland");
    registerSingleton<LonelyIslandTools>("LonelyIslandTools");
    registerSingleton<PixelProcessSave>("PixelProcessSave");
    registerSingleton<ScreenShot>("ScreenShot");
    registerSingleton<LanguageSel>("LanguageSel");
    registerSingleton<EditPo>("EditPo");
    registerSingleton<EditPoModel>("EditPoModel");
    registerSingleton<RepairInfoModel>("RepairInfoModel");
    registerSingleton<QmlOpenglTexture>("QmlOpenglTexture");
    registerSingleton<OpenGlHelper>("OpenGlHelper");
    registerSingleton<NetSendVersionIIControl>("NetSendVersionIIControl");
    registerSingleton<SpecificIslandInfoListModel>("SpecificIslandInfoListModel");
    registerSingleton<SectionPreviewModel>("SectionPreview");
    registerSingleton<DentalPanelModel>("DentalTools");
    registerSingleton<PluginsModel>("PluginsModel");
    registerSingleton<NetSending>("NetSending");
    registerSingleton<NetSendingModel>("NetSendingModel");
    registerSingleton<NetFileModel>("NetFileModel");
    registerSingleton<PreviewMachineListModel>("PreviewMachineListModel");
    registerSingleton<CheckUpdate>("CheckUpdate");
    registerSingleton<UserLogin>("UserLogin");
    registerSingleton<NetworkProxy>("NetworkProxy");
    registerSingleton<NetAdvert>("NetAdvert");
    registerSingleton<PostUserInfo>("PostUserInfo");
    registerSingleton<SmabaSharedFolder>("SmabaSharedFolder");
}
