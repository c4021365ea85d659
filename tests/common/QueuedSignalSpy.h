#pragma once

#include <QList>
#include <QObject>
#include <QVariant>

#include <type_traits>

// Records a signal's emissions the way QSignalSpy does, but as this thread
// learns of them: through a queued connection, as the program's own
// receivers on the GUI thread get them. A QSignalSpy appends on the
// emitting thread (a network client's poll loop, a job thread) while the
// test reads the list here. Emissions arrive while the test's thread runs
// its event loop (QTest::qWaitFor and the like).
class QueuedSignalSpy : public QList<QList<QVariant>>
{
public:
    template <typename Sender, typename Owner, typename... Args>
    QueuedSignalSpy(const Sender* sender, void (Owner::*signal)(Args...))
    {
        QObject::connect(
            sender, signal, &receiver_,
            [this](Args... args) { append(QList<QVariant>{QVariant::fromValue(std::decay_t<Args>(args))...}); },
            Qt::QueuedConnection);
    }

    QueuedSignalSpy(const QueuedSignalSpy&) = delete;
    QueuedSignalSpy& operator=(const QueuedSignalSpy&) = delete;

private:
    QObject receiver_;
};
