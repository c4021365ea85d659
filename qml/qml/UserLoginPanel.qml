import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// Signing in to the maker's account: name, password, the captcha when the
// service asks for one, and whether to remember the account (its password
// goes to the system keyring only); the account site's register and login
// pages open in the browser.
VxPanel {
    id: panel
    objectName: "userLoginPanel"
    visible: UserLogin.visible
    width: VxStyle.size("loginWidth")
    height: column.implicitHeight + 2 * VxStyle.size("gapWide")

    MouseArea { anchors.fill: parent; hoverEnabled: true }

    // The account site's pages, read when the panel opens; only a web
    // address: the setting must not start programs or open files.
    property string siteBase: ""
    // What the fields show of the account when the panel opens; what was
    // typed goes to it when the typing ends, or with Sign in, never with
    // every key, so that Escape can drop it.
    function takeTyped(field, write) {
        if (field.text !== field.shown) {
            write(field.text)
            field.shown = field.text
        }
    }
    function takeAccount() { takeTyped(accountField, function(typed) { UserLogin.account = typed }) }
    function takePassword() { takeTyped(passwordField, function(typed) { UserLogin.passwd = typed }) }
    onVisibleChanged: {
        if (!visible)
            return
        accountField.shown = UserLogin.account
        passwordField.shown = UserLogin.passwd
        const base = UserLogin.loginURLBase
        siteBase = !/^https?:\/\/[^\s]+$/i.test(base) ? "" : base.endsWith("/") ? base : base + "/"
    }

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: VxStyle.size("gapWide") }
        spacing: VxStyle.size("gapMedium")

        RowLayout {
            Layout.fillWidth: true
            VxLabel { Layout.fillWidth: true; text: qsTr("Sign in"); font.bold: true }
            VxButton {
                objectName: "userLoginClose"
                vertical: false
                iconSource: "qrc:/images/icons/cancel.svg"
                iconSize: VxStyle.size("closeIconSize")
                tip: qsTr("Close")
                onClicked: UserLogin.visible = false
            }
        }
        VxTextField {
            id: accountField
            objectName: "userLoginAccount"
            Layout.fillWidth: true
            placeholderText: qsTr("Account")
            shown: ""
            onEditingFinished: panel.takeAccount()
        }
        VxTextField {
            id: passwordField
            objectName: "userLoginPassword"
            Layout.fillWidth: true
            placeholderText: qsTr("Password")
            echoMode: TextInput.Password
            shown: ""
            onEditingFinished: panel.takePassword()
        }
        RowLayout {
            Layout.fillWidth: true
            visible: UserLogin.verifyCodeVisible
            VxTextField {
                id: captchaField
                objectName: "userLoginCaptcha"
                Layout.fillWidth: true
                placeholderText: qsTr("Captcha")
            }
            Image {
                objectName: UserLogin.verifyCodeObjectName
                Layout.preferredWidth: VxStyle.size("loginButtonWidth")
                Layout.preferredHeight: VxStyle.size("loginButtonHeight")
                cache: false
                source: UserLogin.verifyCodeVisible ? UserLogin.verifyCodePath + "?" + UserLogin.verifyCodeObjectName : ""
            }
            VxButton { vertical: false; text: qsTr("New"); onClicked: UserLogin.requestVerifyCode() }
        }
        VxCheckBox {
            objectName: "userLoginRemember"
            text: qsTr("Remember me")
            checked: UserLogin.bRememberMe
            onToggled: UserLogin.bRememberMe = checked
        }
        VxLabel {
            objectName: "userLoginStatus"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            visible: text !== ""
            color: VxStyle.dimText
            text: UserLogin.loginStatusInfo
        }
        RowLayout {
            Layout.fillWidth: true
            visible: panel.siteBase !== ""
            VxButton {
                objectName: "userLoginRegister"
                vertical: false
                text: qsTr("Create an account")
                onClicked: Qt.openUrlExternally(panel.siteBase + "register")
            }
            Item { Layout.fillWidth: true }
            VxButton {
                objectName: "userLoginForgot"
                vertical: false
                text: qsTr("Forgot password?")
                onClicked: Qt.openUrlExternally(panel.siteBase + "login")
            }
        }
        VxButton {
            objectName: "userLoginButton"
            Layout.alignment: Qt.AlignRight
            accent: true
            vertical: false
            text: UserLogin.isLogin ? qsTr("Sign out") : qsTr("Sign in")
            enabled: UserLogin.networkStatus === 1
            // The button takes no keys: the fields may still be in the
            // middle of their typing.
            onClicked: {
                if (UserLogin.isLogin) {
                    NetworkProxy.doOperation("userLogin", "logout", "")
                    return
                }
                panel.takeAccount()
                panel.takePassword()
                NetworkProxy.doOperation("userLogin", "login", captchaField.text)
            }
        }
    }
}
