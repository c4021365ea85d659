import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// The two planes that cut the 3D view: everything above the top slider's
// height and below the bottom slider's is hidden. The buttons move a plane
// layer by layer until it meets the other one.
VxPanel {
    id: bar
    implicitWidth: VxStyle.size("heightBarWidth")

    ColumnLayout {
        anchors { fill: parent; margins: VxStyle.size("gap") }
        spacing: VxStyle.size("gapSmall")

        VxLabel {
            objectName: "topHeightText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: WindowOpPara.s_topVisibleHeight
        }
        // The layer each plane stands at; a typed number moves it there.
        VxField {
            objectName: "topLayerField"
            Layout.fillWidth: true
            decimals: 0
            from: 0
            value: QmlSignalProxy.jumpLayerShow
            onCommitted: QmlSignalProxy.jumpLayer(value)
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0
            Slider {
                id: bottomSlider
                objectName: "bottomHeightSlider"
                Layout.fillHeight: true
                orientation: Qt.Vertical
                from: 0; to: 1
                value: WindowOpPara.bottomVisibleHeight_Ratio
                onMoved: WindowOpPara.setBottomVisibleHeightRatio(value)
            }
            Slider {
                id: topSlider
                objectName: "topHeightSlider"
                Layout.fillHeight: true
                orientation: Qt.Vertical
                from: 0; to: 1
                value: WindowOpPara.topVisibleHeight_Ratio
                onMoved: WindowOpPara.setTopVisibleHeightRatio(value)
            }
        }
        VxLabel {
            objectName: "bottomHeightText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: WindowOpPara.s_bottomVisibleHeight
        }
        VxField {
            objectName: "bottomLayerField"
            Layout.fillWidth: true
            decimals: 0
            from: 0
            value: QmlSignalProxy.jumpLayerShowDown
            onCommitted: QmlSignalProxy.jumpLayerDown(value)
        }
        // Layers per step of the animation.
        VxComboBox {
            id: stride
            objectName: "layerStride"
            Layout.fillWidth: true
            model: ["1", "3", "10"]
            displayText: qsTr("Step: %1").arg(currentText)
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: VxStyle.size("gapTiny")
            VxButton {
                objectName: "layerAnimUp"
                vertical: false
                text: "▲"
                tip: qsTr("Move the plane up, layer by layer")
                onClicked: WindowOpPara.startLayerViewAnimotion("up", Number(stride.currentText))
            }
            VxButton {
                objectName: "layerAnimStop"
                vertical: false
                text: "■"
                tip: qsTr("Stop")
                onClicked: WindowOpPara.startLayerViewAnimotion("stop", -1)
            }
            VxButton {
                objectName: "layerAnimDown"
                vertical: false
                text: "▼"
                tip: qsTr("Move the plane down, layer by layer")
                onClicked: WindowOpPara.startLayerViewAnimotion("down", Number(stride.currentText))
            }
        }
    }
}
