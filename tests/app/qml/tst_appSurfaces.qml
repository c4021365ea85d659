import QtQuick 2.15
import QtTest 1.15
import Vexil 1.0
import "../../common/qml"

Item {
    SurfaceTest {
        name: "GlobalPara"
        target: GlobalPara

        function test_plain_data() {
            return [{tag: "digEmptyShellWidth", a: 2.5, b: 4.5},
                    {tag: "digEmptyShellAccuracy", a: 2.5, b: 4.5},
                    {tag: "digEmptyShellOuter", a: 3, b: 7},
                    {tag: "digHoleType", a: 3, b: 7},
                    {tag: "digHoleSize", a: 2.5, b: 4.5},
                    {tag: "digHoleMaxDepth", a: 2.5, b: 4.5},
                    {tag: "digHoleKeepHole", a: true, b: false},
                    {tag: "firstUseRepairModule", a: true, b: false},
                    {tag: "hollowAnimationEnable", a: true, b: false},
                    {tag: "hollowFillEnable", a: true, b: false},
                    {tag: "cutKeepOrignalModel", a: true, b: false},
                    {tag: "editBrushType", a: 3, b: 7},
                    {tag: "editBrushSize", a: 2.5, b: 4.5},
                    {tag: "editBrushHeight", a: 2.5, b: 4.5},
                    {tag: "editTriSize", a: 2.5, b: 4.5},
                    {tag: "editBrushPop", a: true, b: false},
                    {tag: "enableFeedBack", a: true, b: false},
                    {tag: "teethLabel", a: "a", b: "b"},
                    {tag: "teethLabelHeight", a: "a", b: "b"},
                    {tag: "bLayoutPlatformPlacement", a: true, b: false},
                    {tag: "layoutPlatformOffsetLeft", a: 2.5, b: 4.5},
                    {tag: "layoutPlatformOffsetRight", a: 2.5, b: 4.5},
                    {tag: "layoutPlatformOffsetTop", a: 2.5, b: 4.5},
                    {tag: "layoutPlatformOffsetBottom", a: 2.5, b: 4.5},
                    {tag: "layoutSpacing", a: 2.5, b: 4.5},
                    {tag: "bLayoutFixRotationAngle", a: true, b: false},
                    {tag: "layoutFixRotationAngle", a: 2.5, b: 4.5},
                    {tag: "layoutStrategy", a: 3, b: 7},
                    {tag: "layoutTryCnt", a: 3, b: 7},
                    {tag: "digHolePerspective", a: 3, b: 7},
                    {tag: "digHoleConsecutive", a: true, b: false},
                    {tag: "autosaveInterval", a: 0.5, b: 0},
                    {tag: "supportHiddenAngle", a: 2.5, b: 4.5},
                    {tag: "autosavePath", a: "/nowhere/a", b: "/nowhere/b"},
                    {tag: "bForceGraphicsCompatibility", a: true, b: false},
                    {tag: "bEnableDesktopThumbnail", a: true, b: false},
                    {tag: "bEnableSupportModelCenter", a: true, b: false},
                    {tag: "hideMidAndBottomSupportFlag", a: true, b: false},
                    {tag: "caculateVolumeWhenSlicing", a: true, b: false},
                    {tag: "platformGridSpacing", a: 2.5, b: 4.5},
                    {tag: "platformGridWidth", a: 2.5, b: 4.5},
                    {tag: "slicerScreenshotView", a: 3, b: 7},
                    {tag: "gif_interval_10ms", a: 2.5, b: 4.5},
                    {tag: "gif_totalTime_10ms", a: 2.5, b: 4.5},
                    {tag: "graphicsQuality", a: "a", b: "b"},
                    {tag: "netSendTimeout", a: 3, b: 7},
                    {tag: "netSendTimeoutCount", a: 3, b: 7},
                    {tag: "netSendCheckFileFlag", a: true, b: false}]
        }
        function test_plain(row) { checkBothSides(row.tag, row.a, row.b) }

        // The language is switched, not announced, by its write; reading
        // the settings again announces it.
        function test_languageName() {
            var language = bind("languageName")
            var spy = spyOn("languageName_Notify")
            target.languageName = "de"
            compare(Cpp.setting("languageName"), "de")
            compare(spy.count, 0)
            Cpp.act("languageFromSettings")
            compare(spy.count, 1)
            compare(language.value, "xx")
        }
    }

    // The window's drain-hole panel, as the program loads it: its box shows
    // the setting and toggling it stores the setting.
    SurfaceTest {
        id: digHolePanelTest
        name: "DigHolePanel"
        target: GlobalPara

        function test_continuousDrillingBox() {
            var component = Qt.createComponent("qrc:/qml/DigHolePanel.qml")
            compare(component.status, Component.Ready, component.errorString())
            var panel = createTemporaryObject(component, digHolePanelTest, {width: 300})
            var box = findChild(panel, "digHoleContinuous")
            verify(box !== null, "the panel has its continuous-drilling box")
            verify(Cpp.write(target, "digHoleConsecutive", false))
            compare(box.checked, false)
            verify(Cpp.write(target, "digHoleConsecutive", true))
            compare(box.checked, true)
            // What a click does; the test's window is never shown.
            box.toggle()
            box.toggled()
            compare(target.digHoleConsecutive, false)
            compare(Cpp.setting("digHoleConsecutive"), "0")
            box.toggle()
            box.toggled()
            compare(target.digHoleConsecutive, true)
            compare(Cpp.setting("digHoleConsecutive"), "1")
        }
    }

    // The window's hollowing panel, as the program loads it: its fields show
    // the settings, and what the user enters is stored.
    SurfaceTest {
        id: hollowPanelTest
        name: "HollowPanel"
        target: GlobalPara

        function panel() {
            var component = Qt.createComponent("qrc:/qml/HollowPanel.qml")
            compare(component.status, Component.Ready, component.errorString())
            return createTemporaryObject(component, hollowPanelTest, {width: 300})
        }
        function input(panel, name) {
            var field = findChild(panel, name)
            verify(field !== null, "the panel has its field " + name)
            return findChild(field, "input")
        }

        function test_fieldsShowAndStoreTheShell() {
            var p = panel()
            verify(Cpp.write(target, "digEmptyShellWidth", 2.5))
            verify(Cpp.write(target, "digEmptyShellAccuracy", 40))
            compare(Number(input(p, "hollowThickness").text), 2.5)
            compare(Number(input(p, "hollowPrecision").text), 40)
            // What typing a figure and leaving the field does.
            var thickness = input(p, "hollowThickness")
            thickness.text = "3.75"
            thickness.editingFinished()
            compare(target.digEmptyShellWidth, 3.75)
            compare(Cpp.setting("digEmptyShellWidth"), "3.75")
            // A figure out of the field's range is not taken.
            thickness.text = "80"
            thickness.editingFinished()
            compare(target.digEmptyShellWidth, 3.75)
        }

        // A side never chosen shows as the inner one; only the inner side
        // can be filled, and the box shows and stores the fill setting.
        function test_sideAndFill() {
            var p = panel()
            var side = findChild(p, "hollowSide")
            var fill = findChild(p, "hollowFill")
            verify(side !== null && fill !== null, "the panel has its side list and fill box")
            verify(Cpp.write(target, "digEmptyShellOuter", 7))
            compare(side.currentIndex, 0)
            verify(fill.enabled, "the inner side can be filled")
            verify(Cpp.write(target, "digEmptyShellOuter", 1))
            compare(side.currentIndex, 1)
            verify(!fill.enabled, "the outer side cannot be filled")
            verify(Cpp.write(target, "digEmptyShellOuter", 0))
            verify(Cpp.write(target, "hollowFillEnable", false))
            compare(fill.checked, false)
            fill.toggle()
            fill.toggled()
            compare(target.hollowFillEnable, true)
            compare(Cpp.setting("hollowFillEnable"), "1")
        }
    }

    SurfaceTest {
        name: "Theme"
        target: T

        function test_plain_data() {
            return [{tag: "objectName", a: "a", b: "b"}, {tag: "zero", a: 1, b: 0},
                    {tag: "null", a: "a", b: "b"}, {tag: "r", a: 1.5, b: 2},
                    {tag: "isOpenImageTooltip", a: true, b: false}, {tag: "disableSpecifyTools", a: 2, b: 0}]
        }
        function test_plain(row) { checkBothSides(row.tag, row.a, row.b) }

        function test_bothNamesAreOneObject() {
            compare(T, Theme)
            Theme.disableSpecifyTools = 4
            compare(T.disableSpecifyTools, 4)
            Theme.disableSpecifyTools = 0
        }
    }

    SurfaceTest {
        name: "LanguageSel"
        target: LanguageSel

        function init() { Cpp.act("allowEnDe") }

        function test_currentIndex() {
            checkBothSides("currentIndex", 0, 1)
            compare(target.currentLanguageName, "English")
            target.currentIndex = 0
            compare(target.currentLanguageName, "Deutsch/German")
        }
        function test_languageNum() { checkChangeFromCpp("languageNum", "allowEnOnly", 1) }
    }

    SurfaceTest {
        name: "EditPo"
        target: EditPo

        function test_searchedRow() { checkBothSides("searchedRow", 2, -1) }
    }

    SurfaceTest {
        name: "EditPoModel"
        target: EditPoModel

        function init() { Cpp.act("loadPoEntries") }

        function test_currentRowShowsItsEntry() {
            var original = bind("original")
            var translation = bind("translation")
            var spy = spyOn("original_Notify")
            target.currentRow = 1
            compare(original.value, "Two")
            compare(translation.value, "Zwei")
            Cpp.write(target, "currentRow", 0)
            compare(original.value, "One")
            compare(spy.count, 2)
        }

        function test_translationWritesTheRow() {
            var translation = bind("translation")
            var rows = spyOn("dataChanged")
            target.translation = "uno"
            compare(rows.count, 1)
            Cpp.write(target, "translation", "ein")
            compare(rows.count, 2)
            target.currentRow = 0
            compare(translation.value, "ein")
        }
    }

    SurfaceTest {
        name: "RepairModuleErrInfoListModel"
        target: RepairCounts

        function test_plain_data() {
            return [{tag: "autoUpdateInfo", a: true, b: false}, {tag: "nowShowMode", a: 1, b: 0},
                    {tag: "totalReverseCheck", a: true, b: false}, {tag: "totalIntersectCheck", a: true, b: false}]
        }
        function test_plain(row) { checkBothSides(row.tag, row.a, row.b) }

        function test_totals_data() {
            return ["totalExcessShell", "totalBrokenHole", "totalBadSide", "totalReverse",
                    "totalIntersect"].map(function(n) { return {tag: n} })
        }
        function test_totals(row) { checkChangeFromCpp(row.tag, "repairRows", 0) }
    }

    SurfaceTest {
        name: "SpecificIslandInfoListModel"
        target: IslandTree

        function test_plain_data() {
            return [{tag: "isNeedDrawCrossLine", a: true, b: false}, {tag: "currIndex", a: 2, b: -1},
                    {tag: "initScale", a: 0.5, b: 2}, {tag: "currShowModeIndex", a: 1, b: 0}]
        }
        function test_plain(row) { checkBothSides(row.tag, row.a, row.b) }

        function test_centreIsSetWithTheScale() {
            var spy = spyOn("initScale_Notify")
            target.initCenterPos = Qt.point(7, 8)
            compare(spy.count, 0)
            compare(target.initCenterPos, Qt.point(7, 8))
            var centre = bind("initCenterPos")
            Cpp.act("previewInitialView")
            compare(spy.count, 1)
            compare(target.initCenterPos, Qt.point(3, 4))
            compare(target.initScale, 1.5)
        }
    }

    SurfaceTest {
        name: "QuickListModel"
        target: CheckList

        function init() { Cpp.act("checkListReset") }

        function test_plain_data() {
            return [{tag: "allChecked", a: true, b: false, notify: "allCheckedChanged"},
                    {tag: "headerRoles", a: ["a"], b: ["b", "c"], notify: "headerRolesChanged"},
                    {tag: "sortOrder", a: Qt.DescendingOrder, b: Qt.AscendingOrder, notify: "sortOrderChanged"},
                    {tag: "sortRole", a: "x", b: "y", notify: "sortRoleChanged"}]
        }
        function test_plain(row) { checkBothSides(row.tag, row.a, row.b, row.notify) }

        function test_counts_data() {
            return [{tag: "selectedCount", value: 3, notify: "selectedCountChanged"},
                    {tag: "checkedCount", value: 3, notify: "checkedCountChanged"}]
        }
        function test_counts(row) { checkChangeFromCpp(row.tag, "checkListSelectAndCheck", row.value, row.notify) }

        function test_visibledCount() { compare(target.visibledCount, 3) }
    }

    SurfaceTest {
        name: "QuickListItemBase"
        // The second row: the first visible row is not alternate, the second is.
        target: CheckList.data(1)

        function init() { Cpp.act("checkListReset") }

        function test_plain_data() {
            return [{tag: "isChecked", a: true, b: false}, {tag: "isSelected", a: true, b: false},
                    {tag: "isVisible", a: false, b: true}, {tag: "isAlternate", a: false, b: true}]
        }
        function test_plain(row) { checkBothSides(row.tag, row.a, row.b, row.tag + "Changed") }
    }
}
