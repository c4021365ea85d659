#pragma once

#include <QObject>
#include <qwindowdefs.h>

#include <map>
#include <vector>

#include "platform/Mouse3DReport.h"
#include "view/MouseParameters.h"

class SpaceNavReader;

// A six-axis 3D mouse that moves and turns the view. Device reports are
// decoded into per-device motion (raw counts) and button changes; every
// processing cycle turns the fresh motion of each device into one six-float
// vector (translation x, y, z, rotation x, y, z), scaled by the elapsed
// time and the speed setting, and emits it as Move3d. The decoding is the
// same on every platform; on Linux the reports come from spacenavd, and
// without it nothing arrives. GUI thread.
class Mouse3DInput : public QObject
{
    Q_OBJECT
public:
    struct DeviceMotion
    {
        // Cycles left before the motion counts as stale.
        int ttl = 0;
        // A complete motion arrived since the last cycle.
        bool dirty = false;
        std::vector<float> motion = std::vector<float>(6, 0.0f);
    };

    static constexpr quint16 supportedVendorId = 0x046D;
    static constexpr int reportTtl = 5;

    // Starts reading the device (where the platform has a source for it).
    explicit Mouse3DInput(WId window);
    ~Mouse3DInput() override;

    // The last one made; null when none lives.
    static Mouse3DInput* current();

    // Decodes one report; inputCode 0 means the window is in the
    // foreground. True when a complete motion arrived.
    bool translateRawInput(int inputCode, const Mouse3DReport& input);
    // One processing cycle with the clock and the active window.
    void processMotion();
    // The same cycle at a given tick (milliseconds).
    void processMotion(quint32 nowMs, bool hasActiveWindow);

    // The key a button number (bit position + 1) of a product emits; 0
    // for none.
    static int keyOfButton(quint16 productId, int button);
    // The daemon connection was made (Linux only).
    bool isReading() const;

    WId window;
    std::map<quintptr, DeviceMotion> devices;
    std::map<quintptr, quint32> buttonStates;
    MouseParameters parameters;
    // Tick of the last cycle that left devices tracked; 0 for none.
    quint32 lastTick = 0;

signals:
    void Move3d(std::vector<float>& motionData);
    void On3dmouseKeyDown(int virtualKeyCode);
    void On3dmouseKeyUp(int virtualKeyCode);

protected:
    virtual void onMove(quintptr device, std::vector<float>& motion);
    virtual void onKeyDown(quintptr device, int key);
    virtual void onKeyUp(quintptr device, int key);

private:
    void reportArrived_(const Mouse3DReport& report);
    bool translateMotion_(int inputCode, const Mouse3DReport& input, quint8 reportId);
    void translateButtons_(int inputCode, const Mouse3DReport& input);
    quint32 period_(quint32 nowMs) const;

    SpaceNavReader* reader_ = nullptr;
};
