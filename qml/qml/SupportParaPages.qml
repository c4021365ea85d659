import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// The support parameters of the current weight preset on four pages (tip,
// pillar, base, raft), with the weight presets above them and a sketch of
// the support that repaints whenever a parameter changes. Picking a support
// in the editor turns to the page of the picked part.
ColumnLayout {
    id: pages
    spacing: VxStyle.size("gap")

    readonly property var weights: ["light", "middle", "heavy"]


    // A shape combo: the entries are the translated shape names, which is
    // what the shape properties return and the setters take.
    component Shape: RowLayout {
        id: shape
        property string label
        property string key
        property var keys: []
        Layout.fillWidth: true
        VxLabel { text: shape.label; Layout.preferredWidth: VxStyle.size("supportParaPagesLabelWidth"); color: VxStyle.dimText }
        VxComboBox {
            objectName: shape.key
            Layout.fillWidth: true
            model: shape.keys.map(function (key) { return qsTranslate("SupportPara", key) })
            currentIndex: model.indexOf(SupportPara[shape.key])
            onActivated: if (currentText !== SupportPara[shape.key]) SupportPara["set_" + shape.key](currentText)
        }
    }

    // The weight presets; the current one is marked.
    RowLayout {
        Layout.fillWidth: true
        spacing: VxStyle.size("gapSmall")
        Repeater {
            model: [qsTr("Light"), qsTr("Medium"), qsTr("Heavy")]
            VxButton {
                objectName: "supportWeight_" + pages.weights[index]
                Layout.fillWidth: true
                vertical: false
                text: modelData
                checked: SupportPara.supportWeight === pages.weights[index]
                onClicked: SupportPara.set_supportWeight(pages.weights[index])
            }
        }
    }

    SupportSketch {
        objectName: "supportSketch"
        Layout.fillWidth: true
        Layout.preferredHeight: VxStyle.size("supportShapeListHeight")
    }

    TabBar {
        id: tabs
        objectName: "supportParaTabs"
        Layout.fillWidth: true
        // Both ways: a click writes the index, a picked support turns the page.
        Component.onCompleted: currentIndex = SupportPara.supportTabIndex
        onCurrentIndexChanged: if (SupportPara.supportTabIndex !== currentIndex) SupportPara.supportTabIndex = currentIndex
        Connections {
            target: SupportPara
            function onSupportTabIndex_Notify() {
                if (tabs.currentIndex !== SupportPara.supportTabIndex)
                    tabs.currentIndex = SupportPara.supportTabIndex
            }
        }
        TabButton { objectName: "supportTipTab"; text: qsTr("Tip") }
        TabButton { objectName: "supportMiddleTab"; text: qsTr("Pillar") }
        TabButton { objectName: "supportBottomTab"; text: qsTr("Base") }
        TabButton { objectName: "supportRaftTab"; text: qsTr("Raft") }
    }

    StackLayout {
        Layout.fillWidth: true
        currentIndex: tabs.currentIndex

        ColumnLayout {
            objectName: "supportTipPage"
            Shape { label: qsTr("Contact"); key: "supportTouchTipShape"; keys: ["Sphere", "None"] }
            SupportSizeField { label: qsTr("Contact diameter"); key: "supportTouchTipDiameter" }
            SupportSizeField { label: qsTr("Contact depth"); key: "supportTipTouchDepth" }
            Shape { label: qsTr("Tip shape"); key: "supportTipShape"; keys: ["Cone", "Pyramid", "Skate"] }
            SupportSizeField { label: qsTr("Upper diameter"); key: "supportTipUpDiameter" }
            SupportSizeField { label: qsTr("Lower diameter"); key: "supportTipDownDiameter" }
            SupportSizeField { label: qsTr("Length"); key: "supportTipLength" }
            Item { Layout.fillHeight: true }
        }
        ColumnLayout {
            objectName: "supportMiddlePage"
            Shape { label: qsTr("Pillar shape"); key: "supportMiddleShape"; keys: ["Prism", "Cube", "Cylinder"] }
            SupportSizeField { label: qsTr("Diameter"); key: "supportMiddleDiameter" }
            SupportSizeField { label: qsTr("Second diameter"); key: "supportMiddleDiameter2" }
            SupportSizeField { label: qsTr("Largest joining angle"); key: "supportMiddleMaxConnectAngle"; unit: "°" }
            Shape { label: qsTr("Small pillar"); key: "supportMiddleSmallPillarShape"; keys: ["Sphere", "Cone", "None"] }
            SupportSizeField { label: qsTr("Small pillar diameter"); key: "supportMiddleSmallPillarDiameter" }
            SupportSizeField { label: qsTr("Upper contact depth"); key: "supportMiddleSmallPillarUpperContactDepth" }
            SupportSizeField { label: qsTr("Lower contact depth"); key: "supportMiddleSmallPillarLowerContactDepth" }
            Item { Layout.fillHeight: true }
        }
        ColumnLayout {
            objectName: "supportBottomPage"
            Shape {
                label: qsTr("Base shape"); key: "supportBottomShape"
                keys: ["Skate", "Cone", "Cube", "Cylinder", "Prism", "None"]
            }
            SupportSizeField { label: qsTr("Base diameter"); key: "supportBottomDiameter" }
            SupportSizeField { label: qsTr("Base thickness"); key: "supportBottomThickness" }
            Shape { label: qsTr("Tail contact"); key: "supportTouchTailShape"; keys: ["Sphere", "None"] }
            SupportSizeField { label: qsTr("Tail contact diameter"); key: "supportTouchTailDiameter" }
            SupportSizeField { label: qsTr("Tail contact depth"); key: "supportTailTouchDepth" }
            RowLayout {
                Layout.fillWidth: true
                VxLabel { text: qsTr("Tail contact points"); Layout.preferredWidth: VxStyle.size("supportParaPagesLabelWidth"); color: VxStyle.dimText }
                VxComboBox {
                    objectName: "supportTouchTailPoint"
                    Layout.fillWidth: true
                    model: ["1", "2", "3"]
                    currentIndex: SupportPara.supportTouchTailPoint - 1
                    onActivated: if (index + 1 !== SupportPara.supportTouchTailPoint) SupportPara.set_supportTouchTailPoint(index + 1)
                }
            }
            Item { Layout.fillHeight: true }
        }
        ColumnLayout {
            objectName: "supportRaftPage"
            Shape {
                label: qsTr("Raft shape"); key: "raftShape"
                keys: ["None", "Skate", "Cross grid", "Hexagonal grid", "Bottom connected"]
            }
            SupportSizeField { label: qsTr("Area ratio"); key: "raftAreaRatio"; unit: "%" }
            SupportSizeField { label: qsTr("Thickness"); key: "raftThickness" }
            SupportSizeField { label: qsTr("Height"); key: "raftHeight" }
            SupportSizeField { label: qsTr("Wall angle"); key: "raftAngle"; unit: "°" }
            SupportSizeField { label: qsTr("Grid cell size"); key: "raftGridPolyLen" }
            SupportSizeField { label: qsTr("Grid bar width"); key: "raftGridWidth" }
            Item { Layout.fillHeight: true }
        }
    }
}
