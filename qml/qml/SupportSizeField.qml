import QtQuick 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// One number of SupportPara, named by its property: shown as it is and, when
// the user enters a different value, handed to its set_ method. A value the
// setter refuses stays as it was.
RowLayout {
    id: size
    property string label
    property string key
    property string unit: "mm"
    Layout.fillWidth: true
    VxLabel { text: size.label; Layout.preferredWidth: VxStyle.size("supportSizeFieldLabelWidth"); color: VxStyle.dimText }
    VxField {
        Layout.fillWidth: true
        objectName: size.key
        unit: size.unit
        value: SupportPara[size.key]
        onCommitted: if (value !== SupportPara[size.key]) SupportPara["set_" + size.key](value)
    }
}
