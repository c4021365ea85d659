#pragma once

#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

// Whether the current first-generation printer still owes answers, and the
// start of the next exchange held back until they are in. The printer's
// answers carry no command number: an answer still on its way ("ok" to a
// print command, the end of a file list) would be taken for the answer to
// the next exchange's first command. A printer that stays quiet this long
// has lost what it owed, and the held start goes ahead.
class NetReplyWait : public QObject
{
    Q_OBJECT
public:
    explicit NetReplyWait(QObject* parent = nullptr);

    int quietMs = 2000;
    // Called before a held start goes ahead on silence, to read answers
    // that came in while the program was too busy to notice.
    std::function<void()> beforeGivingUp;

    void commandSent() { owed = true; }
    void replyHeard();
    // A file list keeps answering after its first answer, up to its end line.
    void listOpened() { listing = true; }
    void listClosed() { listing = false; }
    bool settled() const { return !owed && !listing; }

    // Runs start at once when nothing is owed and nothing waits before it,
    // else once the answers are in, in the order asked.
    void startWhenSettled(std::function<void()> start);
    // After each batch of answers: the next held start goes when nothing is
    // owed.
    void check();

private:
    void quietEnded_();
    void releaseWhileSettled_();

    bool owed = false;
    bool listing = false;
    QList<std::function<void()>> held;
    QTimer quiet;
};
