import QtQuick 2.15
import Vexil 1.0
import "../component"

// The texts over the top left of the view while the window is recorded:
// the program's name and the user's own lines (date, author, free text,
// each when its box is ticked in the recording panel).
Item {
    id: mark
    objectName: "watermark"
    property bool dateOn: true
    property string dateText: Qt.formatDate(new Date(), Qt.ISODate)
    property bool authorOn: false
    property string authorText: ""
    property bool freeOn: false
    property string freeText: ""
    readonly property string userLines: (dateOn ? dateText + "\n" : "") + (authorOn ? authorText + "\n" : "")
                                        + (freeOn ? freeText : "")
    visible: ScreenShot.screenRecordVisible

    Text {
        objectName: "watermarkName"
        y: 15 * T_r
        color: VxStyle.watermarkText
        font.family: "Microsoft Yahei"
        font.pixelSize: 1.3 * 10 * T_r
        text: "Powered by VOLMIRAX"
    }
    Text {
        objectName: "watermarkLines"
        y: 45 * T_r
        color: VxStyle.watermarkText
        font.family: "Microsoft Yahei"
        font.pixelSize: 1.3 * 12 * T_r
        text: mark.userLines
    }
}
