import QtQuick 2.15
import QtTest 1.15
import Vexil 1.0
import "../../../common/qml"

Item {
    SurfaceTest {
        id: modelPanelsTest
        name: "CurrentModelPara"
        target: CurrentModelPara

        function init() { Cpp.act("clearScene") }

        function test_flags_data() {
            return ["selectUiVisible", "transformUiVisible", "scaleUiVisible", "rotateUiVisible",
                    "mirrorUiVisible", "specifyNoSupportFaceFlag", "bSetAsBottom",
                    "bRotateByCombinationCenter", "bMirrorKeepModel"].map(function(n) { return {tag: n} })
        }
        function test_flags(row) { checkBothSides(row.tag, true, false) }

        function test_placement_data() {
            return [{tag: "x", value: 3}, {tag: "y", value: 4}, {tag: "z", value: 2},
                    {tag: "scaleX", value: 150}, {tag: "scaleY", value: 200}, {tag: "scaleZ", value: 50},
                    {tag: "sizeX", value: 15}, {tag: "sizeY", value: 40}, {tag: "sizeZ", value: 15},
                    {tag: "rotateX", value: 0}, {tag: "rotateY", value: 30}, {tag: "rotateZ", value: 0}]
        }
        function test_placement(row) { checkChangeFromCpp(row.tag, "showPlacedModel", row.value) }

        // A tool panel of the window, as the program loads it.
        function toolPanel(file) {
            var component = Qt.createComponent("qrc:/qml/" + file)
            compare(component.status, Component.Ready, component.errorString())
            return createTemporaryObject(component, modelPanelsTest, {width: 300})
        }

        // The number a field of the panel shows.
        function shown(panel, fieldName) {
            var field = findChild(panel, fieldName)
            verify(field !== null, "the panel has its field " + fieldName)
            return Number(findChild(field, "input").text)
        }

        // The fields show the selected model's placement, scale and turn:
        // nothing before a model is chosen, its figures once it is.
        function test_panelFieldsShowTheModel_data() {
            return [{tag: "moveX", file: "MovePanel.qml", value: 3},
                    {tag: "moveY", file: "MovePanel.qml", value: 4},
                    {tag: "moveZ", file: "MovePanel.qml", value: 2},
                    {tag: "scaleRatioX", file: "ScalePanel.qml", value: 150},
                    {tag: "scaleRatioY", file: "ScalePanel.qml", value: 200},
                    {tag: "scaleRatioZ", file: "ScalePanel.qml", value: 50},
                    {tag: "scaleSizeX", file: "ScalePanel.qml", value: 15},
                    {tag: "scaleSizeY", file: "ScalePanel.qml", value: 40},
                    {tag: "scaleSizeZ", file: "ScalePanel.qml", value: 15},
                    {tag: "rotateY", file: "RotatePanel.qml", value: 30}]
        }
        function test_panelFieldsShowTheModel(row) {
            var panel = toolPanel(row.file)
            var before = shown(panel, row.tag)
            verify(before !== row.value, row.tag + " shows " + before + " with no model chosen")
            Cpp.act("showPlacedModel")
            compare(shown(panel, row.tag), row.value)
        }

        // The mirror panel's box shows the setting and a click on it sets it.
        function test_mirrorKeepsTheOriginal() {
            var box = findChild(toolPanel("MirrorPanel.qml"), "mirrorKeepModel")
            verify(box !== null, "the panel has its keep-the-original box")
            verify(Cpp.write(target, "bMirrorKeepModel", true))
            compare(box.checked, true)
            verify(Cpp.write(target, "bMirrorKeepModel", false))
            compare(box.checked, false)
            // What a click does; the test's window is never shown.
            box.toggle()
            box.toggled()
            compare(target.bMirrorKeepModel, true)
            box.toggle()
            box.toggled()
            compare(target.bMirrorKeepModel, false)
        }

        function test_toolPanels() {
            target.setToolVisible("scale")
            verify(target.isToolVisible("scale") && target.scaleUiVisible)
            target.setToolVisible("none")
            verify(!target.isToolVisible("scale"))
        }
    }

    SurfaceTest {
        name: "LoadedFileListModel"
        target: LoadedFileListModel

        function init() { Cpp.act("twoRows"); target.bSelectAll = false }

        function test_plain_data() {
            return [{tag: "hoverIndex", a: 1, b: 5}, {tag: "selectedModelNumber", a: 2, b: 0},
                    {tag: "selectModelPrompt", a: true, b: false},
                    {tag: "fileListShowSizeFlag", a: true, b: false}, {tag: "saveProjMode", a: false, b: true},
                    {tag: "currentIndex", a: 0, b: 1}]
        }
        function test_plain(row) { checkBothSides(row.tag, row.a, row.b) }

        function test_selectAll() {
            checkBothSides("bSelectAll", true, false)
            var index = bind("currentIndex")
            target.bSelectAll = true
            compare(index.value, -1)
            target.bSelectAll = false
            compare(index.value, 1)
        }

        function test_currentModelName() {
            var name = bind("currentModelName")
            var spy = spyOn("currentIndex_Notify")
            var first = target.data(target.index(0, 0), 257)
            Cpp.write(target, "currentIndex", 0)
            compare(spy.count, 1)
            compare(name.value, first)
            target.currentModelName = "renamed"
            compare(target.data(target.index(0, 0), 257), "renamed")
            target.currentIndex = 0
            compare(name.value, "renamed")
        }
    }

    SurfaceTest {
        name: "QmlSignalProxy"
        target: QmlSignalProxy

        function initTestCase() { Cpp.act("previewOf120Layers") }

        function test_plain_data() {
            var rows = [{tag: "supportParaWinClickColor", a: "a", b: "b"},
                        {tag: "previewPainterModeCtrlBtnShow", a: 1, b: 2},
                        {tag: "triangleLineColor", a: "#102030", b: "#405060"},
                        {tag: "repairUiHidePlatformFlag", a: true, b: false},
                        {tag: "repairUiFlag", a: true, b: false}, {tag: "fourViewsFlag", a: true, b: false},
                        {tag: "scaleNow", a: 1.5, b: 2.25}, {tag: "initScale", a: 0.5, b: 4},
                        {tag: "deleteIslandFlag", a: true, b: false}, {tag: "editPixelsFlag", a: true, b: false},
                        {tag: "openMagnifyingGlass", a: true, b: false}, {tag: "openMagnifySize", a: 100, b: 300},
                        {tag: "openMagnifyMultiple", a: 3, b: 4}, {tag: "enlargeNum", a: 3, b: 5},
                        {tag: "shrinkNum", a: 3, b: 5}, {tag: "jumpLayerShow", a: 5, b: 9},
                        {tag: "jumpLayerShowDown", a: 2, b: 8},
                        {tag: "showLightPosAdjustSwitch", a: true, b: false},
                        {tag: "previewShowMode", a: 1, b: 2}, {tag: "someToolsHideFlag", a: true, b: false},
                        {tag: "foldRightFlag", a: true, b: false}, {tag: "saveSelectModelFlag", a: true, b: false}]
            var views = ["first", "second", "third", "fourth"]
            for (var v = 0; v < views.length; ++v)
                ["X", "Y", "W", "H"].forEach(function(c, i) {
                    rows.push({tag: views[v] + "View" + c, a: 10 * v + i + 1, b: 100 + 10 * v + i})
                })
            return rows
        }
        function test_plain(row) { checkBothSides(row.tag, row.a, row.b) }

        function test_jumpBeyondThePreviewStopsAfterIt() {
            target.jumpLayerShow = 500
            compare(target.jumpLayerShow, 121)
        }

        function test_thumbNameCounts() {
            var thumb = bind("islandThumbObjName")
            var spy = spyOn("islandThumbObjName_Notify")
            target.islandThumbObjName = "update"
            var first = parseInt(thumb.value.slice(2, -2))
            Cpp.write(target, "islandThumbObjName", "update")
            compare(spy.count, 2)
            compare(thumb.value, "--" + (first + 1) + "--")
        }

        function test_formatBrush_data() {
            return [{tag: "formatBrushTipShowCtrl"}, {tag: "formatBrushIsSelColor"}]
        }
        function test_formatBrush(row) { checkChangeFromCpp(row.tag, "formatBrush", true) }

        function test_figuresOnlyAnnounce_data() {
            return [{tag: "vertexCount", notify: "vertexCountChanged"},
                    {tag: "surfaceCount", notify: "surfaceCountChanged"},
                    {tag: "price", notify: "priceChanged"}, {tag: "supportPrice", notify: "supportPriceChanged"}]
        }
        function test_figuresOnlyAnnounce(row) { checkAnnounceOnly(row.tag, 12345, row.notify) }

        function test_sceneFigures() {
            var vertices = bind("vertexCount")
            var facets = bind("surfaceCount")
            var model = bind("modelVolume")
            var support = bind("supportVolume")
            var supportSpy = spyOn("supportVolumeChanged")
            Cpp.act("boxWithSupport")
            compare(facets.value, 24)
            verify(vertices.value >= 16)
            tryVerify(function() { return supportSpy.count >= 1 && Cpp.idle() }, 5000)
            compare(model.value, 1000)
            compare(support.value, 8)
            var spy = spyOn("modelVolumeChanged")
            target.modelVolume = 0
            compare(spy.count, 1)
            compare(model.value, 1000)
        }
    }
}
