/*
 * Plays hand-built device reports and processing cycles into a Mouse3DInput and compares the
 * camera moves and key changes that come out. Table rows hold a list of steps, run() feeds them in
 * order to a RecordingInput, and same() checks the recorded vectors against the expected ones. The
 * later tests drive the same decoder with what SpaceNavReader makes of daemon events, first
 * through its report builders and then over a local socket.
 */
#include <QFile>
#include <QGuiApplication>
#include <QWindow>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <fcntl.h>
#include <unistd.h>

#include "common/PatientWaits.h"
#include "platform/SpaceNavReader.h"
#include "view/Mouse3DInput.h"

// The 3D mouse decoder: device reports in, camera moves (six floats per
// device and cycle) and key changes out.
namespace {

// One step of a run: a report (with its input code) or a processing cycle.
struct Step
{
    bool cycle = false;
    Mouse3DReport report;
    int inputCode = 0;
    quint32 tick = 0;
    bool active = true;
};

// Writes the id byte, then each count as 16 bits with the low byte first: -50 is 0xFFCE and is
// stored as CE FF. Six values give 13 bytes, three give 7.
QByteArray counts(quint8 reportId, const QVector<int>& values)
{
    QByteArray data(1, char(reportId));
    for (int v : values) {
        const quint16 bits = quint16(qint16(v));
        data.append(char(bits & 0xFF));
        data.append(char(bits >> 8));
    }
    return data;
}

Step report(quintptr device, const QByteArray& data, int inputCode = 0, quint16 vendor = 0x046D)
{
    Step s;
    s.report.device = device;
    s.report.identified = true;
    s.report.vendorId = vendor;
    s.report.data = data;
    s.inputCode = inputCode;
    return s;
}

// A complete 13-byte motion report.
Step motion(quintptr device, const QVector<int>& six, int inputCode = 0)
{
    return report(device, counts(1, six), inputCode);
}

Step cycle(quint32 tick, bool active = true)
{
    Step s;
    s.cycle = true;
    s.tick = tick;
    s.active = active;
    return s;
}

// The scaled vector of raw counts: count × speed factor × 0.000008 × period.
QVector<float> moved(const QVector<int>& six, double factor, int period)
{
    QVector<float> out;
    // With factor 1 and period 10, 100 counts come to 0.008; the same count at factor 4 gives
    // 0.032.
    for (int v : six)
        out << float(v * factor * 0.000008 * period);
    return out;
}

using Steps = QVector<Step>;
using Moves = QVector<QVector<float>>;

class RecordingInput : public Mouse3DInput
{
public:
    RecordingInput() : Mouse3DInput(0) {}
    Moves moves;
    QStringList keys;

protected:
    void onMove(quintptr device, std::vector<float>& motion) override
    {
        // The copy is taken before the base call, which gets the vector by non-const reference and
        // so may change it.
        moves << QVector<float>(motion.begin(), motion.end());
        Mouse3DInput::onMove(device, motion);
    }
    void onKeyDown(quintptr, int key) override { keys << QStringLiteral("down %1").arg(key); }
    void onKeyUp(quintptr, int key) override { keys << QStringLiteral("up %1").arg(key); }
};

void run(Mouse3DInput& input, const Steps& steps)
{
    for (const Step& s : steps) {
        if (s.cycle)
            input.processMotion(s.tick, s.active);
        else
            input.translateRawInput(s.inputCode, s.report);
    }
}

QString describe(const Moves& moves)
{
    QStringList rows;
    for (const QVector<float>& m : moves) {
        QStringList values;
        for (float v : m)
            values << QString::number(double(v), 'g', 9);
        rows << values.join(QLatin1Char(' '));
    }
    return rows.join(QStringLiteral(" | "));
}

// Order matters, and the tolerance is absolute plus relative: an expected 0.008 may be off by
// about 9e-9, an expected 0 by 1e-9. Each expected vector must hold six values.
bool same(const Moves& got, const Moves& expected)
{
    if (got.size() != expected.size())
        return false;
    for (int i = 0; i < got.size(); ++i) {
        if (got[i].size() != 6)
            return false;
        for (int j = 0; j < 6; ++j) {
            if (std::abs(got[i][j] - expected[i][j]) > 1e-9 + 1e-6 * std::abs(expected[i][j]))
                return false;
        }
    }
    return true;
}

// Runs f with the process's standard error caught; returns what it wrote.
template <typename F>
QByteArray stderrOf(F f)
{
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("stderr")).toLocal8Bit();
    // Text buffered earlier has to reach the real stream before descriptor 2 is redirected, or it
    // would end up in the file.
    std::fflush(stderr);
    const int saved = dup(2);
    const int file = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    dup2(file, 2);
    f();
    // Pushes out what f left in the buffer while descriptor 2 still points to the file.
    std::fflush(stderr);
    dup2(saved, 2);
    ::close(saved);
    ::close(file);
    QFile written(QString::fromLocal8Bit(path));
    written.open(QIODevice::ReadOnly);
    return written.readAll();
}

// Global because a Qt message handler is a plain function pointer and cannot capture a list of its
// own.
QStringList loggedMessages;
void keepMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    loggedMessages << text;
}

} // namespace

Q_DECLARE_METATYPE(Steps)
Q_DECLARE_METATYPE(Moves)

class TestMouse3DInput : public QObject
{
    Q_OBJECT
private slots:
    void reportsBecomeCameraMoves_data();
    void reportsBecomeCameraMoves();
    void buttonsBecomeKeys_data();
    void buttonsBecomeKeys();
    void moveReachesTheSignal();
    void daemonEventsDecodeLikeDeviceReports();
    void missingDaemonIsQuiet();
    void daemonEventsMoveTheCameraUntilItLeaves();
};

void TestMouse3DInput::reportsBecomeCameraMoves_data()
{
    QTest::addColumn<int>("speed");
    QTest::addColumn<bool>("translationOn");
    QTest::addColumn<bool>("rotationOn");
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<Moves>("expected");

    const QVector<int> push{100, 0, -50, 0, 0, 0};
    const QVector<int> both{100, -200, 300, 40, -50, 60};
    const QVector<int> zero(6, 0);

    // The lowest speed has the factor 0.25: 100 × 0.25 × 0.000008 × 10 gives 0.002, and -50 gives
    // -0.001.
    QTest::newRow("first cycle, nominal period, low speed")
        << 0 << true << true << Steps{motion(7, push), cycle(1000)} << Moves{{0.002f, 0, -0.001f, 0, 0, 0}};
    QTest::newRow("middle speed") << 1 << true << true << Steps{motion(7, both), cycle(1000)}
                                  << Moves{moved(both, 1, 10)};
    QTest::newRow("high speed") << 2 << true << true << Steps{motion(7, both), cycle(1000)}
                                << Moves{moved(both, 4, 10)};
    QTest::newRow("rotation off passes translation")
        << 1 << true << false << Steps{motion(7, both), cycle(1000)}
        << Moves{moved({100, -200, 300, 0, 0, 0}, 1, 10)};
    QTest::newRow("translation off passes rotation")
        << 1 << false << true << Steps{motion(7, both), cycle(1000)} << Moves{moved({0, 0, 0, 40, -50, 60}, 1, 10)};
    // The cycles at 1000, 1040, 1640 and 1640 use the periods 10, 40, 10 and 1. The gap of 600 is
    // taken as a pause and counts as the nominal 10; the gap of 0 counts as 1, so the motion is
    // not scaled to nothing.
    QTest::newRow("elapsed time is the period; a long pause or none count 10 and 1")
        << 1 << true << true
        << Steps{motion(7, push), cycle(1000), motion(7, push), cycle(1040), motion(7, push), cycle(1640),
                 motion(7, push), cycle(1640)}
        << Moves{moved(push, 1, 10), moved(push, 1, 40), moved(push, 1, 10), moved(push, 1, 1)};
    // The cycle at 1000 finds half a motion and emits nothing. The report with id 2 completes it,
    // and the cycle at 1010 sends both halves in one vector.
    QTest::newRow("a translation-only report waits for the rotation report")
        << 1 << true << true
        << Steps{report(7, counts(1, {100, -200, 300})), cycle(1000), report(7, counts(2, {40, -50, 60})),
                 cycle(1010)}
        << Moves{moved(both, 1, 10)};
    QTest::newRow("translation-only reports alone move nothing")
        << 1 << true << true << Steps{report(7, counts(1, {100, 0, 0})), cycle(1000), report(7, counts(1, {100, 0, 0})),
                                      cycle(1010)}
        << Moves{};
    QTest::newRow("a zero motion is sent once, then the device is forgotten")
        << 1 << true << true << Steps{motion(7, push), cycle(1000), motion(7, zero), cycle(1010), cycle(1020)}
        << Moves{moved(push, 1, 10), moved(zero, 1, 10)};
    // Device 3 reports once, before the cycle at 1000. It emits nothing at 1010, 1020 and 1030,
    // and the cycle at 1040 sends zeros for it. Device 9 reports before every cycle and emits each
    // time, so 1000 and 1040 give two vectors, device 3 first, and the other four cycles give one:
    // eight in all.
    QTest::newRow("a silent device is zeroed in its fifth cycle, beside a busy one")
        << 1 << true << true
        << Steps{motion(3, push), motion(9, both), cycle(1000), motion(9, both), cycle(1010), motion(9, both),
                 cycle(1020), motion(9, both), cycle(1030), motion(9, both), cycle(1040), motion(9, both),
                 cycle(1050)}
        << Moves{moved(push, 1, 10), moved(both, 1, 10), moved(both, 1, 10), moved(both, 1, 10),
                 moved(both, 1, 10), moved(zero, 1, 10), moved(both, 1, 10), moved(both, 1, 10)};
    QTest::newRow("losing the active window brings every device to rest")
        << 1 << true << true << Steps{motion(7, push), cycle(1000, false), cycle(1010)} << Moves{moved(zero, 1, 10)};
    // Input code 1 marks a report as received in the background. Both reports are dropped on
    // arrival, so even an active cycle has nothing to send.
    QTest::newRow("a background report moves nothing")
        << 1 << true << true << Steps{motion(7, push, 1), cycle(1000), report(7, counts(2, {1, 2, 3}), 1), cycle(1010)}
        << Moves{};
    QTest::newRow("another vendor's device is ignored")
        << 1 << true << true << Steps{report(7, counts(1, push), 0, 0x256F), cycle(1000)} << Moves{};
    QTest::newRow("a report cut short is not read past its end")
        << 1 << true << true << Steps{report(7, counts(1, {100, 0}).left(4)), cycle(1000)} << Moves{};
}

void TestMouse3DInput::reportsBecomeCameraMoves()
{
    QFETCH(int, speed);
    QFETCH(bool, translationOn);
    QFETCH(bool, rotationOn);
    QFETCH(Steps, steps);
    QFETCH(Moves, expected);
    RecordingInput input;
    input.parameters.setSpeed(speed);
    input.parameters.setTranslationOn(translationOn);
    input.parameters.setRotationOn(rotationOn);
    run(input, steps);
    QVERIFY2(same(input.moves, expected),
             qPrintable(QStringLiteral("got %1, expected %2").arg(describe(input.moves), describe(expected))));
    // The last tick is zero exactly when no device is tracked, so a new motion does not measure
    // its period from an old one.
    QCOMPARE(input.lastTick == 0, input.devices.empty());
}

void TestMouse3DInput::buttonsBecomeKeys_data()
{
    QTest::addColumn<int>("product");
    QTest::addColumn<QVector<quint32>>("masks");
    QTest::addColumn<QStringList>("keys");

    // 0x2 is bit 1, the second button. Product 0xC627 has a table that turns it into key 14; the
    // product in the next row gets the bit's number plus one, key 2.
    QTest::newRow("0xC627, second button") << 0xC627 << QVector<quint32>{0x2, 0} << QStringList{"down 14", "up 14"};
    QTest::newRow("other product, second button") << 0x1234 << QVector<quint32>{0x2, 0} << QStringList{"down 2", "up 2"};
    QTest::newRow("0xC627, button 16 is beyond its table") << 0xC627 << QVector<quint32>{0x8000, 0} << QStringList{};
    // The first mask sets bits 0 and 19, which give keys 13 and 27. The second keeps bit 0 set, so
    // only key 27 comes up.
    QTest::newRow("0xC625, two buttons in ascending order")
        << 0xC625 << QVector<quint32>{0x1 | 0x80000, 0x1} << QStringList{"down 13", "down 27", "up 27"};
    QTest::newRow("an unchanged mask says nothing") << 0xC625 << QVector<quint32>{0x1, 0x1} << QStringList{"down 13"};
}

void TestMouse3DInput::buttonsBecomeKeys()
{
    QFETCH(int, product);
    QFETCH(QVector<quint32>, masks);
    QFETCH(QStringList, keys);
    RecordingInput input;
    for (quint32 mask : masks) {
        // Report id 3 carries the button mask in four bytes, low byte first: 0x80001 becomes 01 00
        // 08 00.
        QByteArray data(1, char(3));
        for (int i = 0; i < 4; ++i)
            data.append(char((mask >> (8 * i)) & 0xFF));
        Step s = report(5, data);
        s.report.productId = quint16(product);
        QVERIFY(!input.translateRawInput(0, s.report));
    }
    QCOMPARE(input.keys, keys);
    // A device whose buttons are all up is forgotten.
    QCOMPARE(input.buttonStates.count(5) == 0, masks.last() == 0);
}

void TestMouse3DInput::moveReachesTheSignal()
{
    Mouse3DInput input(0);
    int moves = 0;
    connect(&input, &Mouse3DInput::Move3d, this, [&moves](std::vector<float>&) { ++moves; });
    QVERIFY(input.translateRawInput(0, motion(1, {100, 0, -50, 0, 0, 0}).report));
    input.processMotion(500, true);
    QCOMPARE(moves, 1);
}

void TestMouse3DInput::daemonEventsDecodeLikeDeviceReports()
{
    RecordingInput input;
    input.parameters.setSpeed(MouseParameters::Middle);
    // 40000 does not fit a signed 16-bit count and is limited to 32767. Plain truncation would
    // make it -25536, a push the opposite way.
    QVERIFY(input.translateRawInput(0, SpaceNavReader::motionReport({100, -200, 40000, 1, -2, 3})));
    input.processMotion(1000, true);
    QVERIFY2(same(input.moves, {moved({100, -200, 32767, 1, -2, 3}, 1, 10)}), qPrintable(describe(input.moves)));

    // The mask of pressed buttons, which buttonReport updates in place: 0x1 after the first press,
    // 0x5 after the second, 0x4 once button 0 is released. Keep one variable for the whole
    // sequence, since the decoder finds key changes by comparing masks. Buttons count from 0 here,
    // so 0 and 2 become keys 1 and 3.
    quint32 held = 0;
    input.translateRawInput(0, SpaceNavReader::buttonReport(held, 0, true));
    input.translateRawInput(0, SpaceNavReader::buttonReport(held, 2, true));
    input.translateRawInput(0, SpaceNavReader::buttonReport(held, 0, false));
    QCOMPARE(held, quint32(0x4));
    QCOMPARE(input.keys, (QStringList{"down 1", "down 3", "up 1"}));
}

void TestMouse3DInput::missingDaemonIsQuiet()
{
    QTemporaryDir dir;
    // A name in a fresh directory has no listener, even on a machine where a daemon is running.
    qputenv("SPNAV_SOCKET", dir.filePath(QStringLiteral("no-daemon.sock")).toLocal8Bit());
    loggedMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    std::unique_ptr<Mouse3DInput> input;
    // Both routes are watched during construction: the handler takes Qt's messages, stderrOf takes
    // text written straight to the stream. Holding the input by pointer lets it outlive the
    // lambda.
    const QByteArray written = stderrOf([&input] { input = std::make_unique<Mouse3DInput>(0); });
    qInstallMessageHandler(previous);
    QVERIFY(!input->isReading());
    QCOMPARE(written, QByteArray());
    QCOMPARE(loggedMessages, QStringList());
    int moves = 0;
    connect(input.get(), &Mouse3DInput::Move3d, this, [&moves](std::vector<float>&) { ++moves; });
    input->processMotion();
    QCOMPARE(moves, 0);
}

// A stand-in for spacenavd on a socket of the test's own: the first
// protocol, eight little-endian ints per event.
void TestMouse3DInput::daemonEventsMoveTheCameraUntilItLeaves()
{
    if (!SpaceNavReader::builtWithSpaceNav())
        QSKIP("built without libspnav");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("spnav.sock"));
    QLocalServer daemon;
    QVERIFY(daemon.listen(path));
    // Has to come after listen() and before the input is constructed, because isReading() must be
    // true as soon as the constructor returns.
    qputenv("SPNAV_SOCKET", path.toLocal8Bit());
    // Motion moves the view only while a window of the program is active.
    QWindow window;
    window.resize(100, 100);
    window.show();
    window.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    Mouse3DInput input(window.winId());
    QVERIFY(input.isReading());
    Moves moves;
    connect(&input, &Mouse3DInput::Move3d, this,
            [&moves](std::vector<float>& m) { moves << QVector<float>(m.begin(), m.end()); });
    QSignalSpy keysDown(&input, &Mouse3DInput::On3dmouseKeyDown);
    QSignalSpy keysUp(&input, &Mouse3DInput::On3dmouseKeyUp);
    QVERIFY(daemon.waitForNewConnection(kPatientWaitMs));
    QLocalSocket* client = daemon.nextPendingConnection();
    const auto send = [client](std::array<qint32, 8> event) {
        QByteArray bytes;
        for (qint32 v : event)
            bytes.append(reinterpret_cast<const char*>(&v), 4);
        client->write(bytes);
        client->flush();
    };
    // Type 0 is a motion, with its six counts next. No speed is set here, and the expected vector
    // is that of the lowest speed and a period of 10.
    send({0, 100, 0, -50, 0, 0, 0, 16});
    QTRY_COMPARE(moves.size(), 1);
    QVERIFY2(same(moves, {{0.002f, 0, -0.001f, 0, 0, 0}}), qPrintable(describe(moves)));
    // Type 1 presses and type 2 releases the button named by the second int; button 2 arrives as
    // key 3.
    send({1, 2, 0, 0, 0, 0, 0, 0});
    send({2, 2, 0, 0, 0, 0, 0, 0});
    // Waiting for the release is enough: the press was sent first, so its signal has to be there
    // by then.
    QTRY_COMPARE(keysUp.count(), 1);
    QCOMPARE(keysDown.count(), 1);
    QCOMPARE(keysDown.at(0).at(0).toInt(), 3);
    QCOMPARE(keysUp.at(0).at(0).toInt(), 3);
    // The daemon goes away: the input stops reading, quietly.
    client->disconnectFromServer();
    QTRY_VERIFY(!input.isReading());
}

QTEST_MAIN(TestMouse3DInput)

#include "tst_Mouse3DInput.moc"
