import QtQuick 2.15
import QtTest 1.2
import Vexil 1.0

// Every property of WindowOpPara bound from QML, changed from QML where it is
// writable and from C++ (the "cpp" object of the test program), with the
// change signals each change must bring.
TestCase {
    id: surface
    name: "WindowOpParaSurface"

    // The properties in their declaration order.
    readonly property var declared: [
        "mouseClickRotateCenter", "saveProjPath", "rulerShowText", "rulerLen", "startMotionZ",
        "topVisibleHeight_Ratio", "bottomVisibleHeight_Ratio", "hideMinX", "hideMaxX", "hideMinY", "hideMaxY",
        "sliderXState", "sliderYState", "sliderZState", "sliderWhichAxis", "progressVal", "progressText",
        "isSupportMode", "lastFileFolder", "s_topVisibleHeight", "s_bottomVisibleHeight", "s_currPickPosition",
        "applicationWidth", "applicationHeight", "uiMode", "bModelEditModel", "softwareVersion",
        "screenAvailableHeight", "screenAvailableWidth", "bgColor", "fgColor", "xAxialX", "xAxialY", "yAxialX",
        "yAxialY", "zAxialX", "zAxialY", "bShowFullSupport", "visibleAxialIndex", "xLightPos", "yLightPos",
        "modelViewCurrIndex", "qmlXRotate", "qmlYRotate", "qmlZRotate", "isHoverModel", "isVisibleWelcome",
        "isSlicerFlag"
    ]
    // One object per property whose "value" is bound to it.
    property var bound: ({})

    SignalSpy {
        id: spy
        target: WindowOpPara
    }

    function notifyOf(name) {
        if (name === "s_topVisibleHeight")
            return "topVisibleHeight_Ratio_Notify"
        if (name === "s_bottomVisibleHeight")
            return "bottomVisibleHeight_Ratio_Notify"
        return name + "_Notify"
    }

    function watch(name) {
        spy.signalName = notifyOf(name)
        spy.clear()
    }

    // Colours arrive as colour values, numbers may be floats.
    function same(actual, expected) {
        if (typeof expected === "number")
            return Math.abs(actual - expected) < 1e-4
        return String(actual) === String(expected)
    }

    function initTestCase() {
        for (var i = 0; i < declared.length; ++i) {
            var name = declared[i]
            bound[name] = Qt.createQmlObject(
                        "import QtQuick 2.15; import Vexil 1.0; QtObject { property var value: WindowOpPara."
                        + name + " }", surface, "bound_" + name)
            verify(same(bound[name].value, WindowOpPara[name]), name)
        }
    }

    function cleanupTestCase() {
        cpp.change("isSupportMode", false)
        cpp.change("bModelEditModel", false)
        cpp.change("uiMode", "model")
    }

    function test_surfaceDeclaresEveryProperty() {
        compare(cpp.surfaceProperties(), declared.slice().sort())
    }

    function test_writable_data() {
        return [
            { tag: "mouseClickRotateCenter", fromQml: true, fromCpp: false },
            { tag: "saveProjPath", fromQml: "/work/a.volmirax", fromCpp: "/work/b.volmirax" },
            { tag: "rulerShowText", fromQml: "12 mm", fromCpp: "3 mm" },
            { tag: "rulerLen", fromQml: 12.5, fromCpp: 3.25 },
            { tag: "hideMinX", fromQml: -10.5, fromCpp: -20 },
            { tag: "hideMaxX", fromQml: 10.5, fromCpp: 20 },
            { tag: "hideMinY", fromQml: -7, fromCpp: -8 },
            { tag: "hideMaxY", fromQml: 7, fromCpp: 8 },
            { tag: "sliderXState", fromQml: false, fromCpp: true },
            { tag: "sliderYState", fromQml: false, fromCpp: true },
            { tag: "sliderZState", fromQml: false, fromCpp: true },
            { tag: "sliderWhichAxis", fromQml: 1, fromCpp: 2 },
            { tag: "uiMode", fromQml: "preview", fromCpp: "model" },
            { tag: "softwareVersion", fromQml: "V2", fromCpp: "V3" },
            { tag: "bgColor", fromQml: "#123456", fromCpp: "#654321" },
            { tag: "fgColor", fromQml: "#abcdef", fromCpp: "#fedcba" },
            { tag: "xAxialX", fromQml: 5, fromCpp: 6 },
            { tag: "xAxialY", fromQml: 7, fromCpp: 8 },
            { tag: "yAxialX", fromQml: 9, fromCpp: 10 },
            { tag: "yAxialY", fromQml: 11, fromCpp: 12 },
            { tag: "zAxialX", fromQml: 13, fromCpp: 14 },
            { tag: "zAxialY", fromQml: 15, fromCpp: 16 },
            { tag: "bShowFullSupport", fromQml: false, fromCpp: true },
            { tag: "visibleAxialIndex", fromQml: 0, fromCpp: 2 },
            { tag: "xLightPos", fromQml: 30, fromCpp: 40 },
            { tag: "yLightPos", fromQml: -30, fromCpp: -40 },
            { tag: "modelViewCurrIndex", fromQml: 1, fromCpp: 0 },
            { tag: "qmlXRotate", fromQml: -45, fromCpp: -60 },
            { tag: "qmlYRotate", fromQml: 10, fromCpp: 20 },
            { tag: "qmlZRotate", fromQml: 30, fromCpp: 40 },
            { tag: "isHoverModel", fromQml: true, fromCpp: false },
            { tag: "isVisibleWelcome", fromQml: false, fromCpp: true },
            { tag: "isSlicerFlag", fromQml: true, fromCpp: false }
        ]
    }

    function test_writable(data) {
        watch(data.tag)
        WindowOpPara[data.tag] = data.fromQml
        compare(spy.count, 1)
        verify(same(cpp.read(data.tag), data.fromQml), "C++ member after the QML write")
        verify(same(bound[data.tag].value, data.fromQml), "binding after the QML write")
        // The same value again is announced again.
        WindowOpPara[data.tag] = data.fromQml
        compare(spy.count, 2)
        cpp.change(data.tag, data.fromCpp)
        compare(spy.count, 3)
        verify(same(bound[data.tag].value, data.fromCpp), "binding after the C++ change")
    }

    function test_readOnly_data() {
        return [
            { tag: "startMotionZ", value: 120, shown: 120, notifies: 1 },
            { tag: "topVisibleHeight_Ratio", value: 0.5, shown: 0.5, notifies: 1 },
            { tag: "bottomVisibleHeight_Ratio", value: 0.25, shown: 0.25, notifies: 1 },
            { tag: "progressVal", value: 0.75, shown: 0.75, notifies: 1 },
            { tag: "progressText", value: "working", shown: "working", notifies: 1 },
            { tag: "isSupportMode", value: true, shown: true, notifies: 1 },
            { tag: "lastFileFolder", value: cpp.existingFolder() + "/part.stl", shown: cpp.existingFolder(),
              notifies: 1 },
            { tag: "s_topVisibleHeight", value: 0.75, notifies: 1 },
            { tag: "s_bottomVisibleHeight", value: 0.125, notifies: 1 },
            { tag: "s_currPickPosition", value: 2.5, shown: "XYZ:2.500 /0.000 /0.000", notifies: 1 },
            { tag: "bModelEditModel", value: true, shown: true, notifies: 1 },
            // Declared, never announced: QML reads them when it needs them.
            { tag: "applicationWidth", value: 1500, shown: 1500, notifies: 0 },
            { tag: "applicationHeight", value: 950, shown: 950, notifies: 0 },
            { tag: "screenAvailableHeight", value: 700, shown: 700, notifies: 0 },
            { tag: "screenAvailableWidth", value: 1200, shown: 1200, notifies: 0 }
        ]
    }

    function test_readOnly(data) {
        watch(data.tag)
        var before = WindowOpPara[data.tag]
        var refused = false
        try {
            WindowOpPara[data.tag] = before
        } catch (error) {
            refused = true
        }
        verify(refused, "QML may not write " + data.tag)
        compare(spy.count, 0)

        cpp.change(data.tag, data.value)
        compare(spy.count, data.notifies)
        var shown = data.shown === undefined ? cpp.read(data.tag) : data.shown
        verify(same(WindowOpPara[data.tag], shown), "read after the C++ change: " + WindowOpPara[data.tag])
        if (data.notifies > 0)
            verify(same(bound[data.tag].value, shown), "binding after the C++ change: " + bound[data.tag].value)
    }

    // The progress box of the window, as the program loads it, shows the
    // running work with its stop button, a message with its close button,
    // and nothing once both are gone.
    function test_progressBoxShowsTheWork() {
        var component = Qt.createComponent("qrc:/qml/ProgressBox.qml")
        compare(component.status, Component.Ready, component.errorString())
        // Without a parent item: a test case is never visible itself.
        var box = createTemporaryObject(component, null)
        var text = findChild(box, "progressText")
        var stop = findChild(box, "cancelButton")
        var close = findChild(box, "progressClose")
        verify(text !== null && stop !== null && close !== null, "the box has its text and buttons")

        cpp.change("progressVal", 0.5)
        cpp.change("progressText", "Slicing")
        verify(box.visible && box.working, "the box shows running work")
        compare(text.text, "Slicing")
        verify(stop.visible, "running work can be stopped")
        verify(!close.visible, "running work is not closed")

        cpp.change("progressVal", 0)
        cpp.change("progressText", "Scale the model to fit")
        verify(box.visible && !box.working, "the box shows a message")
        compare(text.text, "Scale the model to fit")
        verify(!stop.visible, "a message has nothing to stop")
        verify(close.visible, "a message is closed by the user")

        cpp.change("progressText", "")
        verify(!box.visible, "no work and no message: no box")
    }

    function test_methods_data() {
        var signatures = [
            "windowsSizeChangeSig(int,int)", "updateRequestSig()", "mouseDoubleClick_Sig()",
            "mouseLeftPress_Sig(Qt::MouseButton,Qt::KeyboardModifiers)",
            "mouseLeftPressMove_Sig(Qt::MouseButtons,Qt::KeyboardModifiers)", "mouseLeftReleaseMove_Sig()",
            "mouseLeftRelease_Sig(Qt::MouseButton,Qt::KeyboardModifiers)", "supportModeSwitch_Sig(bool)",
            "modelLoaded_Sig(Model*)", "requestPaintPreview(float,int&)", "requestPaintPreviewNr(int)",
            "requestPaintPreviewLayerCnt(int&)", "requestPaintPreviewIndexHeight(int,float&)",
            "requestPaintPreviewHeightIndex(float,int&)", "requestClose()", "closeProgressSig()",
            "closeProgress()", "setProgressValue(float)", "setDisappearProgressText(QString,int)",
            "setProgressText(QString)", "beforeConfSaveSlot()", "layerViewTimer_Slot()",
            "switchCenterModelTimer_Slot()", "switchViewer()", "infoDispear()", "factorySettingSlot()",
            "resetFourViewPos()", "refreshUI()", "qmlViewCtrlAngle(int,int)", "qmlViewCtrlAngle(int)",
            "qmlViewCtrlAngle()", "qmlViewCtrlLeftClick()", "qmlViewCtrlRightClick()", "getWIDTH()",
            "setBottomVisibleHeightRatio(float,bool,bool)", "setBottomVisibleHeightRatio(float,bool)",
            "setBottomVisibleHeightRatio(float)", "setBottomVisibleHeightRatio()",
            "setTopVisibleHeightRatio(float,bool,bool)", "setTopVisibleHeightRatio(float,bool)",
            "setTopVisibleHeightRatio(float)", "setTopVisibleHeightRatio()", "setViewMode(QString)",
            "get_perspective()", "switchPerspective()", "setSupportMode(bool)", "focuseChanged(bool)",
            "updateApplicationSize(int,int,int,int)", "loadFile(QString)",
            "saveFile(QString,MeshHandleDoneCallBack_pf,void*,bool,bool)",
            "saveFile(QString,MeshHandleDoneCallBack_pf,void*,bool)",
            "saveFile(QString,MeshHandleDoneCallBack_pf,void*)", "saveFile(QString,MeshHandleDoneCallBack_pf)",
            "saveFile(QString)", "qmlLoadDone_Callback()", "startLayerViewAnimotion(QString,int)",
            "setViewAxis(QString,bool)", "setViewAxis(QString)", "restoreViewAxia(bool)", "restoreViewAxia()",
            "set_bShowMachineOutline(bool)", "clearProgress()", "setModelEditMode(bool)", "getPathUrl(QString)",
            "selectFile(QString)", "execCMD(QString)", "getPathDir(QString)", "tryToClose()"
        ]
        var rows = []
        for (var i = 0; i < signatures.length; ++i)
            rows.push({ tag: signatures[i] })
        return rows
    }

    function test_methods(data) {
        verify(cpp.hasMethod(data.tag))
    }

    function test_redrawCallsEndInOneRequest() {
        spy.signalName = "updateRequestSig"
        spy.clear()
        WindowOpPara.refreshUI()
        compare(spy.count, 1)
        var perspective = WindowOpPara.get_perspective()
        WindowOpPara.switchPerspective()
        compare(spy.count, 2)
        compare(WindowOpPara.get_perspective(), !perspective)
        WindowOpPara.switchPerspective()
    }

    function test_overloadsAreCallable() {
        watch("topVisibleHeight_Ratio")
        WindowOpPara.setTopVisibleHeightRatio()
        compare(WindowOpPara.topVisibleHeight_Ratio, 0)
        WindowOpPara.setTopVisibleHeightRatio(0.5)
        WindowOpPara.setTopVisibleHeightRatio(0.75, true)
        WindowOpPara.setTopVisibleHeightRatio(1.0, false, false)
        compare(spy.count, 4)
        compare(WindowOpPara.topVisibleHeight_Ratio, 1)
        WindowOpPara.focuseChanged(false)
        WindowOpPara.focuseChanged(true)
        compare(WindowOpPara.getPathDir("/data/out/part.zip"), "/data/out")
        compare(WindowOpPara.getPathUrl("/data/out/part.zip"), "file:///data/out/part.zip")
        compare(WindowOpPara.execCMD("@CMD:AUTOSCALE"), false)
        compare(typeof WindowOpPara.getWIDTH(), "number")
    }
}
