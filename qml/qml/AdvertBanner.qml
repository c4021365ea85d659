import QtQuick 2.15
import QtQuick.Controls 2.15
import Vexil 1.0
import "../component"

// The maker's advert while the web services are on and one was fetched:
// its picture opens its link (web addresses only), and the cross hides it
// for the rest of the session.
Rectangle {
    id: banner
    objectName: "advertBanner"
    property bool dismissed: false
    property bool servicesOn: false
    // The picture's path is read when the advert changes: the file may
    // come and go without a notice of its own.
    property string imageFile: ""
    readonly property bool linkUsable: /^https?:\/\//i.test(NetAdvert.linkUrl)

    function readServicesSetting() { servicesOn = ConfigSet.getGlobalConfParaS("webServicesEnabled", "0") === "1" }
    Component.onCompleted: { readServicesSetting(); imageFile = NetAdvert.imagePath }
    Connections {
        target: ConfigSet
        function onGlobalConfChangedSig(key, value) { if (key === "webServicesEnabled") banner.readServicesSetting() }
    }
    // A new advert: read the picture again, and show it even if the last
    // one was closed.
    Connections {
        target: NetAdvert
        function onNetAdvertObjectName_Notify() {
            banner.dismissed = false
            banner.imageFile = NetAdvert.imagePath
        }
    }

    visible: servicesOn && !dismissed && imageFile !== ""
    width: VxStyle.size("advertBannerWidth")
    height: VxStyle.size("advertBannerHeight")
    color: VxStyle.panel
    border.color: VxStyle.panelEdge
    radius: VxStyle.size("filletStyleSize")

    Image {
        id: picture
        objectName: "advertPicture"
        anchors { fill: parent; margins: VxStyle.size("gapThin") }
        fillMode: Image.PreserveAspectFit
        cache: false
        source: banner.visible ? banner.imageFile + "?" + NetAdvert.netAdvertObjectName : ""
        MouseArea {
            anchors.fill: parent
            enabled: banner.linkUsable
            cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: Qt.openUrlExternally(NetAdvert.linkUrl)
        }
    }
    VxButton {
        objectName: "advertClose"
        anchors { top: parent.top; right: parent.right; margins: VxStyle.size("gapTiny") }
        vertical: false
        text: "✕"
        onClicked: banner.dismissed = true
    }
}
