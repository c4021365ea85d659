#include "slicer/SignalHubPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<SignalHubPort> signalHubPortSlot;
} // namespace

SignalHubPort* SignalHubPort::instance() { return signalHubPortSlot.get(); }
void SignalHubPort::install(SignalHubPort* hub) { signalHubPortSlot.install(hub); }
void SignalHubPort::installMaker(SignalHubPort* (*maker)()) { signalHubPortSlot.installMaker(maker); }
SignalHubPort::~SignalHubPort() { signalHubPortSlot.uninstall(this); }

void SignalHubPort::setSupportParaWinClickColor(const QString& value)
{
    supportParaWinClickColor = value;
    emit supportParaWinClickColor_Notify();
}

void SignalHubPort::setPreviewPainterModeCtrlBtnShow(int value)
{
    previewPainterModeCtrlBtnShow = value;
    emit previewPainterModeCtrlBtnShow_Notify();
}

void SignalHubPort::setTriangleLineColor(const QColor& value)
{
    triangleLineColor = value;
    emit triangleLineColor_Notify();
}

void SignalHubPort::setFirstViewX(int value)
{
    firstViewX = value;
    emit firstViewX_Notify();
}

void SignalHubPort::setFirstViewY(int value)
{
    firstViewY = value;
    emit firstViewY_Notify();
}

void SignalHubPort::setFirstViewW(int value)
{
    firstViewW = value;
    emit firstViewW_Notify();
}

void SignalHubPort::setFirstViewH(int value)
{
    firstViewH = value;
    emit firstViewH_Notify();
}

void SignalHubPort::setSecondViewX(int value)
{
    secondViewX = value;
    emit secondViewX_Notify();
}

void SignalHubPort::setSecondViewY(int value)
{
    secondViewY = value;
    emit secondViewY_Notify();
}

void SignalHubPort::setSecondViewW(int value)
{
    secondViewW = value;
    emit secondViewW_Notify();
}

void SignalHubPort::setSecondViewH(int value)
{
    secondViewH = value;
    emit secondViewH_Notify();
}

void SignalHubPort::setThirdViewX(int value)
{
    thirdViewX = value;
    emit thirdViewX_Notify();
}

void SignalHubPort::setThirdViewY(int value)
{
    thirdViewY = value;
    emit thirdViewY_Notify();
}

void SignalHubPort::setThirdViewW(int value)
{
    thirdViewW = value;
    emit thirdViewW_Notify();
}

void SignalHubPort::setThirdViewH(int value)
{
    thirdViewH = value;
    emit thirdViewH_Notify();
}

void SignalHubPort::setFourthViewX(int value)
{
    fourthViewX = value;
    emit fourthViewX_Notify();
}

void SignalHubPort::setFourthViewY(int value)
{
    fourthViewY = value;
    emit fourthViewY_Notify();
}

void SignalHubPort::setFourthViewW(int value)
{
    fourthViewW = value;
    emit fourthViewW_Notify();
}

void SignalHubPort::setFourthViewH(int value)
{
    fourthViewH = value;
    emit fourthViewH_Notify();
}

void SignalHubPort::setRepairUiFlag(bool value)
{
    repairUiFlag = value;
    emit repairUiFlag_Notify();
}

void SignalHubPort::setFourViewsFlag(bool value)
{
    fourViewsFlag = value;
    emit fourViewsFlag_Notify();
}

void SignalHubPort::setScaleNow(float value)
{
    scaleNow = value;
    emit scaleNow_Notify();
}

void SignalHubPort::setInitScale(float value)
{
    initScale = value;
    emit initScale_Notify();
}

void SignalHubPort::setDeleteIslandFlag(bool value)
{
    deleteIslandFlag = value;
    emit deleteIslandFlag_Notify();
}

void SignalHubPort::setEditPixelsFlag(bool value)
{
    editPixelsFlag = value;
    emit editPixelsFlag_Notify();
}

void SignalHubPort::setOpenMagnifyingGlass(bool value)
{
    openMagnifyingGlass = value;
    emit openMagnifyingGlass_Notify();
}

void SignalHubPort::setOpenMagnifySize(int value)
{
    openMagnifySize = value;
    emit openMagnifySize_Notify();
}

void SignalHubPort::setOpenMagnifyMultiple(int value)
{
    openMagnifyMultiple = value;
    emit openMagnifyMultiple_Notify();
}

void SignalHubPort::setEnlargeNum(int value)
{
    enlargeNum = value;
    emit enlargeNum_Notify();
}

void SignalHubPort::setShrinkNum(int value)
{
    shrinkNum = value;
    emit shrinkNum_Notify();
}

void SignalHubPort::setShowLightPosAdjustSwitch(bool value)
{
    showLightPosAdjustSwitch = value;
    emit showLightPosAdjustSwitch_Notify();
}

void SignalHubPort::setPreviewShowMode(int value)
{
    previewShowMode = value;
    emit previewShowMode_Notify();
}

void SignalHubPort::setSomeToolsHideFlag(bool value)
{
    someToolsHideFlag = value;
    emit someToolsHideFlag_Notify();
}

void SignalHubPort::setFoldRightFlag(bool value)
{
    foldRightFlag = value;
    emit foldRightFlag_Notify();
}

void SignalHubPort::setSaveSelectModelFlag(bool value)
{
    saveSelectModelFlag = value;
    emit saveSelectModelFlag_Notify();
}

void SignalHubPort::setJumpLayerShow(int value)
{
    jumpLayerShow = value;
    emit jumpLayerShow_Notify();
}

void SignalHubPort::setJumpLayerShowDown(int value)
{
    jumpLayerShowDown = value;
    emit jumpLayerShowDown_Notify();
}

void SignalHubPort::setIslandThumbObjName(const QString&)
{
    static int writes = 0;
    islandThumbObjName = QStringLiteral("--%1--").arg(writes++);
    emit islandThumbObjName_Notify();
}
