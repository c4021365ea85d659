#pragma once

#include <QAbstractNativeEventFilter>
#include <QKeySequence>
#include <QObject>
#include <QVector>

#include <cstdint>

// A key combination that works while another program has the focus. On X11
// the key is grabbed on the root window, once for every state of the lock
// keys (Caps Lock, Num Lock) so that they do not stop it; a grab that another
// program already holds leaves the shortcut unregistered with a warning.
// Elsewhere (Wayland, no display) it stays unregistered and says so once.
class GlobalShortcut : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    explicit GlobalShortcut(const QKeySequence& key, QObject* parent = nullptr);
    ~GlobalShortcut() override;

    bool isRegistered() const { return registered_; }
    QKeySequence key() const { return key_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

    // The X11 key symbol and modifier mask of a Qt key combination; false
    // when it has no X11 equivalent.
    static bool toX11(int qtKey, Qt::KeyboardModifiers modifiers, uint32_t* keysym, uint16_t* mask);

signals:
    void activated();

private:
    bool grab_();
    void ungrab_();

    QKeySequence key_;
    bool registered_ = false;
    QVector<uint8_t> keycodes_;
    uint16_t mask_ = 0;
};
