/*
 * Translates raw reports of a 3D mouse into motion and key signals. Button reports are compared
 * with the device's previous state and signalled at once; motion reports are stored per device,
 * and a completed one starts a processMotion cycle that scales the counts by elapsed time and
 * emits them. A device stays in the list until its motion is all zero or its reports stop coming
 * for enough cycles, and either way receivers get a final zero motion.
 */
#include "view/Mouse3DInput.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <array>
#include <iterator>

#include "platform/SpaceNavReader.h"

namespace {

Mouse3DInput* currentInput = nullptr;

// Button number (bit position + 1) to key, per product; entry 0 unused.
constexpr std::array<int, 21> keysOfC625 = {0, 13, 14, 15, 16, 17, 18, 3, 4, 5, 6, 23, 24, 25, 26, 2, 1, 30, 31, 29, 27};
constexpr std::array<int, 16> keysOfC627 = {0, 13, 14, 3, 4, 5, 6, 23, 24, 25, 26, 2, 1, 30, 31, 27};

template <size_t N>
int keyIn(const std::array<int, N>& table, int button)
{
    return button >= 0 && size_t(button) < N ? table[size_t(button)] : 0;
}

float countAt(const QByteArray& data, int at)
{
    // The value is a signed 16-bit number, low byte first: 5E 01 gives 350 and FF FF gives -1.
    // Going through quint8 keeps a negative char from spreading its sign into the high byte. The
    // caller ensures that both bytes exist.
    const quint16 bits = quint16(quint8(data[at])) | quint16(quint16(quint8(data[at + 1])) << 8);
    return float(qint16(bits));
}

quint32 millisecondTick()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    // Never 0: that value means "no earlier cycle".
    return quint32(clock.elapsed()) + 1;
}

} // namespace

Mouse3DInput::Mouse3DInput(WId window) : QObject(nullptr), window(window)
{
    currentInput = this;
    reader_ = new SpaceNavReader(this);
    // Connected before open(), so that no report can arrive without a receiver.
    connect(reader_, &SpaceNavReader::reportArrived, this, &Mouse3DInput::reportArrived_);
    reader_->open();
}

Mouse3DInput::~Mouse3DInput()
{
    if (currentInput == this)
        currentInput = nullptr;
}

Mouse3DInput* Mouse3DInput::current()
{
    return currentInput;
}

bool Mouse3DInput::isReading() const
{
    return reader_->isOpen();
}

int Mouse3DInput::keyOfButton(quint16 productId, int button)
{
    if (productId == 0xC625)
        return keyIn(keysOfC625, button);
    if (productId == 0xC627)
        return keyIn(keysOfC627, button);
    return button;
}

void Mouse3DInput::reportArrived_(const Mouse3DReport& report)
{
    if (translateRawInput(0, report))
        processMotion();
}

bool Mouse3DInput::translateRawInput(int inputCode, const Mouse3DReport& input)
{
    if (!input.hid || !input.identified || input.vendorId != supportedVendorId || input.data.isEmpty())
        return false;
    const quint8 reportId = quint8(input.data[0]);
    if (reportId == 1 || reportId == 2)
        return translateMotion_(inputCode, input, reportId);
    // Buttons are signalled inside the call; the result stays false because there is no new motion
    // to process.
    if (reportId == 3)
        translateButtons_(inputCode, input);
    return false;
}

bool Mouse3DInput::translateMotion_(int inputCode, const Mouse3DReport& input, quint8 reportId)
{
    const QByteArray& data = input.data;
    // A report too short for its three values is not read past its end.
    if (data.size() < 7)
        return false;
    const bool foreground = inputCode == 0;
    if (reportId == 2 && !foreground)
        return false;
    DeviceMotion& device = devices[input.device];
    device.ttl = reportTtl;
    if (!foreground) {
        device.motion.assign(6, 0.0f);
        return false;
    }
    // Report 1 starts with translation, report 2 is rotation only.
    const int first = reportId == 1 ? 0 : 3;
    for (int i = 0; i < 3; ++i)
        device.motion[size_t(first + i)] = countAt(data, 1 + 2 * i);
    if (reportId == 1) {
        // All six values need 1 + 6 * 2 = 13 bytes. A shorter report 1 stores its translation
        // without setting dirty, and report 2 then fills the last three values and completes the
        // motion.
        if (data.size() <= 12)
            return false; // the rotation report completes the motion
        for (int i = 0; i < 3; ++i)
            device.motion[size_t(3 + i)] = countAt(data, 7 + 2 * i);
    }
    device.dirty = true;
    return true;
}

void Mouse3DInput::translateButtons_(int inputCode, const Mouse3DReport& input)
{
    const QByteArray& data = input.data;
    if (data.size() < 5)
        return;
    quint32 pressed = 0;
    for (int i = 0; i < 4; ++i)
        pressed |= quint32(quint8(data[1 + i])) << (8 * i);
    // The old state is read before it is replaced, and a missing entry means no button is down.
    // The new state is stored even for background input, so a button pressed there is not
    // signalled as a fresh press later.
    const auto known = buttonStates.find(input.device);
    const quint32 before = known == buttonStates.end() ? 0 : known->second;
    if (pressed == 0)
        buttonStates.erase(input.device);
    else
        buttonStates[input.device] = pressed;
    if (inputCode != 0)
        return;
    // Only bits that differ are signalled: going from 0101 to 0110 releases button 1, presses
    // button 2 and leaves the held button 3 silent.
    const quint32 changed = before ^ pressed;
    for (int bit = 0; bit < 32; ++bit) {
        const quint32 mask = quint32(1) << bit;
        if (!(changed & mask))
            continue;
        const int key = keyOfButton(input.productId, bit + 1);
        if (key == 0)
            continue;
        if (pressed & mask)
            onKeyDown(input.device, key);
        else
            onKeyUp(input.device, key);
    }
}

void Mouse3DInput::processMotion()
{
    processMotion(millisecondTick(), QGuiApplication::focusWindow() != nullptr);
}

quint32 Mouse3DInput::period_(quint32 nowMs) const
{
    // The first cycle and gaps above 500 ms count as 10 ms, so a pause does not turn into a jump;
    // two cycles in the same millisecond count as 1 ms so that the motion is not multiplied by
    // zero.
    if (lastTick == 0)
        return 10;
    const quint32 elapsed = nowMs >= lastTick ? nowMs - lastTick : lastTick - nowMs;
    if (elapsed == 0)
        return 1;
    return elapsed > 500 ? 10 : elapsed;
}

void Mouse3DInput::processMotion(quint32 nowMs, bool hasActiveWindow)
{
    // Without the focus every device comes to rest.
    if (!hasActiveWindow) {
        for (auto& entry : devices) {
            entry.second.motion.assign(6, 0.0f);
            entry.second.dirty = true;
        }
    }
    const float period = float(period_(nowMs));
    const int speed = parameters.speed();
    // At normal speed a count of 350 over 16 ms becomes 350 * 0.000008 * 16 = 0.0448; Low gives a
    // quarter of that and High four times as much.
    const double factor = speed == MouseParameters::Low ? 0.25 : speed == MouseParameters::High ? 4.0 : 1.0;
    const float scale = float(factor * 0.000008);

    auto it = devices.begin();
    while (it != devices.end()) {
        const auto following = std::next(it);
        const bool last = following == devices.end();
        const quintptr nextHandle = last ? 0 : following->first;
        DeviceMotion& device = it->second;
        // ttl counts cycles, not time, and each report resets it. It is lowered for devices
        // without new data too, which is how a silent device eventually goes stale.
        const bool stale = device.ttl-- == 1;
        if (stale)
            device.motion.assign(6, 0.0f);
        else if (!device.dirty) {
            ++it;
            continue;
        }
        device.dirty = false;
        // Switches and scaling work on a copy. The removal test below reads the raw counts, so a
        // device whose translation and rotation are switched off is not mistaken for one at rest.
        std::vector<float> scaled = device.motion;
        if (!parameters.isTranslationOn())
            std::fill(scaled.begin(), scaled.begin() + 3, 0.0f);
        if (!parameters.isRotationOn())
            std::fill(scaled.begin() + 3, scaled.end(), 0.0f);
        for (float& value : scaled)
            value = value * scale * period;
        // The handle is copied first because erasing the entry invalidates both `it` and `device`.
        const quintptr handle = it->first;
        if (std::all_of(device.motion.begin(), device.motion.end(), [](float v) { return v == 0.0f; }))
            devices.erase(it);
        // Receivers may change the device list: carry on from the handle
        // that followed this one.
        onMove(handle, scaled);
        // lower_bound also copes with a removed successor: with devices 3, 5 and 8, if 5
        // disappears while 3 is being signalled, the loop goes on with 8.
        it = last ? devices.end() : devices.lower_bound(nextHandle);
    }
    // With no device left the tick is reset, so the next motion starts with the default period
    // instead of the length of the rest.
    lastTick = devices.empty() ? 0 : nowMs;
}

void Mouse3DInput::onMove(quintptr, std::vector<float>& motion)
{
    emit Move3d(motion);
}

void Mouse3DInput::onKeyDown(quintptr, int key)
{
    emit On3dmouseKeyDown(key);
}

void Mouse3DInput::onKeyUp(quintptr, int key)
{
    emit On3dmouseKeyUp(key);
}
