#include "platform/GlobalShortcut.h"

#include "platform/PlatformLog.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QX11Info>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace {
// Caps Lock and Num Lock (Mod2 on every common layout).
constexpr uint16_t kLockMasks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
constexpr uint16_t kIgnoredMask = XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2;

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") && QX11Info::isPlatformX11()
           && QX11Info::connection();
}
} // namespace

GlobalShortcut::GlobalShortcut(const QKeySequence& key, QObject* parent) : QObject(parent), key_(key)
{
    if (!onX11()) {
        qCWarning(platformLog).noquote() << "Global shortcut" << key.toString()
                                         << "is not available: system-wide keys need an X11 display";
        return;
    }
    registered_ = grab_();
    if (registered_)
        QCoreApplication::instance()->installNativeEventFilter(this);
}

GlobalShortcut::~GlobalShortcut()
{
    if (!registered_)
        return;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    ungrab_();
}

bool GlobalShortcut::toX11(int qtKey, Qt::KeyboardModifiers modifiers, uint32_t* keysym, uint16_t* mask)
{
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F35)
        *keysym = 0xFFBE + uint32_t(qtKey - Qt::Key_F1); // XK_F1 onwards
    else if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        *keysym = uint32_t(QChar(qtKey).toLower().unicode()); // Latin-1 key symbols are their characters
    else
        return false;
    *mask = 0;
    if (modifiers & Qt::ShiftModifier)
        *mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        *mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        *mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier)
        *mask |= XCB_MOD_MASK_4;
    return true;
}

bool GlobalShortcut::grab_()
{
    if (key_.isEmpty())
        return false;
    const int combined = key_[0];
    uint32_t keysym = 0;
    if (!toX11(combined & ~Qt::KeyboardModifierMask, Qt::KeyboardModifiers(combined & Qt::KeyboardModifierMask),
               &keysym, &mask_)) {
        qCWarning(platformLog).noquote() << "Global shortcut" << key_.toString() << "has no X11 key";
        return false;
    }
    xcb_connection_t* connection = QX11Info::connection();
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
    if (!symbols)
        return false;
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
    for (xcb_keycode_t* code = codes; code && *code != XCB_NO_SYMBOL; ++code)
        keycodes_.append(*code);
    std::free(codes);
    xcb_key_symbols_free(symbols);
    if (keycodes_.isEmpty()) {
        qCWarning(platformLog).noquote() << "Global shortcut" << key_.toString() << "is on no key of this keyboard";
        return false;
    }

    const xcb_window_t root = QX11Info::appRootWindow();
    bool taken = false;
    for (uint8_t code : qAsConst(keycodes_))
        for (uint16_t lock : kLockMasks) {
            const xcb_void_cookie_t cookie = xcb_grab_key_checked(connection, 1, root, mask_ | lock, code,
                                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
                taken = true;
                std::free(error);
            }
        }
    if (taken) {
        qCWarning(platformLog).noquote() << "Global shortcut" << key_.toString()
                                         << "is already taken by another program";
        ungrab_();
        return false;
    }
    return true;
}

void GlobalShortcut::ungrab_()
{
    xcb_connection_t* connection = QX11Info::connection();
    if (!connection)
        return;
    const xcb_window_t root = QX11Info::appRootWindow();
    for (uint8_t code : qAsConst(keycodes_))
        for (uint16_t lock : kLockMasks)
            xcb_ungrab_key(connection, code, root, mask_ | lock);
    xcb_flush(connection);
    keycodes_.clear();
}

bool GlobalShortcut::nativeEventFilter(const QByteArray& eventType, void* message, long*)
{
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
        return false;
    const auto* press = static_cast<const xcb_key_press_event_t*>(message);
    if (!keycodes_.contains(press->detail) || (press->state & ~kIgnoredMask) != mask_)
        return false;
    emit activated();
    return true;
}
