// Preloaded into the tests of a ThreadSanitizer build (scripts/test-tsan).
// Debian's Qt is not instrumented: its mutexes, semaphores and wait
// conditions spin on atomics and futexes the sanitizer never sees, so every
// hand-over through them would read as a race. Each wrapper below forwards to
// Qt's own function and tells the sanitizer what the call synchronises with.
//
// The library links nothing but libc and libdl: every process of the test run
// loads it (ctest, the X server, helper programs), and there it only forwards.
// The sanitizer's entry points are weak, null where no sanitizer runs.
// Nothing of Qt is linked: its headers give the types only.
#define QT_NO_VERSION_TAGGING
#include <QtConcurrent/qtconcurrentthreadengine.h>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEvent>
#include <QtCore/QObject>

#include <dlfcn.h>
#include <pthread.h>

#include <chrono>
#include <type_traits>
#include <condition_variable>
#include <mutex>
#include <unordered_set>

extern "C" {
void __tsan_acquire(void* addr) __attribute__((weak));
void __tsan_release(void* addr) __attribute__((weak));
}

namespace {

void acquire(const void* key)
{
    if (__tsan_acquire && key)
        __tsan_acquire(const_cast<void*>(key));
}

void release(const void* key)
{
    if (__tsan_release && key)
        __tsan_release(const_cast<void*>(key));
}

// A future's copies share one private part (the member after the vtable);
// that part is what the worker and the waiter have in common.
const void* futureKey(const void* futureInterface)
{
    return *reinterpret_cast<void* const*>(static_cast<const char*>(futureInterface) + sizeof(void*));
}

// Which read-write locks this thread holds for reading, so that unlock()
// announces a reader's release apart from a writer's: readers do not order
// each other, only writers order everyone.
constexpr int maxReadLocks = 32;
thread_local const void* readLocks[maxReadLocks];
thread_local int readLockCount = 0;

void noteReadLock(const void* lock)
{
    if (readLockCount < maxReadLocks)
        readLocks[readLockCount++] = lock;
}

bool takeReadLock(const void* lock)
{
    for (int i = readLockCount - 1; i >= 0; --i) {
        if (readLocks[i] == lock) {
            readLocks[i] = readLocks[--readLockCount];
            return true;
        }
    }
    return false;
}

// Readers release on a second key next to the lock's own, which a writer
// acquires along with the first.
const void* readersKey(const void* lock)
{
    return static_cast<const char*>(lock) + 1;
}

// A map engine's future, which its last pool thread reports finished.
struct EngineAccess : QtConcurrent::ThreadEngineBase {
    static const void* future(void* engine)
    {
        return static_cast<EngineAccess*>(static_cast<QtConcurrent::ThreadEngineBase*>(engine))->futureInterface;
    }
};

// A map engine's pool threads hand their work back on a key of their own.
const void* engineDoneKey(const void* engine)
{
    return static_cast<const char*>(engine) + 1;
}

void acquireForRead(const void* lock)
{
    acquire(lock);
    noteReadLock(lock);
}

void acquireForWrite(const void* lock)
{
    acquire(lock);
    acquire(readersKey(lock));
}

// A QThread that has finished returns from wait() at once, having read the
// finished flag under Qt's own lock: the end of the thread's start routine is
// announced here (a std::mutex, which the sanitizer sees), and wait() waits
// for that announcement of a thread it saw start.
struct ThreadEnds {
    std::mutex mutex;
    std::condition_variable ended;
    std::unordered_set<const void*> running, finished;
};

ThreadEnds& threadEnds()
{
    static auto* ends = new ThreadEnds; // never destroyed: threads may end after exit
    return *ends;
}

struct StartRoutine {
    void* (*routine)(void*);
    void* arg;
};

void* runAndAnnounceEnd(void* start)
{
    const StartRoutine routine = *static_cast<StartRoutine*>(start);
    delete static_cast<StartRoutine*>(start);
    void* result = routine.routine(routine.arg);
    ThreadEnds& ends = threadEnds();
    std::lock_guard<std::mutex> lock(ends.mutex);
    if (ends.running.erase(routine.arg))
        ends.finished.insert(routine.arg);
    ends.ended.notify_all();
    return result;
}

void awaitThreadEnd(const void* thread)
{
    ThreadEnds& ends = threadEnds();
    std::unique_lock<std::mutex> lock(ends.mutex);
    if (!ends.running.count(thread) && !ends.finished.count(thread))
        return;
    ends.ended.wait_for(lock, std::chrono::seconds(5), [&] { return ends.finished.count(thread) > 0; });
    ends.finished.erase(thread);
}

// Posted events (queued signals, invokeMethod, deleteLater, a future's
// call-outs) reach a thread through its GLib main context: a poster wakes the
// context after the event is in the receiver's queue, and the receiver's
// thread takes it out while it runs that context.
using ContextFn = void* (*)();

void* threadContext()
{
    static auto threadDefault = reinterpret_cast<ContextFn>(dlsym(RTLD_DEFAULT, "g_main_context_get_thread_default"));
    static auto globalDefault = reinterpret_cast<ContextFn>(dlsym(RTLD_DEFAULT, "g_main_context_default"));
    void* context = threadDefault ? threadDefault() : nullptr;
    if (!context && globalDefault)
        context = globalDefault();
    return context;
}

// An event posted before its thread had run its context (a job thread just
// started) wakes no context; it is ordered by the receiving QThread instead.
const void* threadKey(const QObject* object)
{
    using ThreadFn = const void* (*)(const QObject*);
    static auto thread = reinterpret_cast<ThreadFn>(dlsym(RTLD_DEFAULT, "_ZNK7QObject6threadEv"));
    return object && thread ? thread(object) : nullptr;
}

// A queued signal is announced by its sender when emitted, before Qt puts
// the call in the receiver's queue: the receiver may take it out before the
// poster wakes the context. (The key is apart from the sender's address,
// which a QThread sender shares with threadKey.)
const void* senderKey(const void* sender)
{
    return sender ? static_cast<const char*>(sender) + 2 : nullptr;
}

// The call event of a queued signal names its sender right after QEvent's
// own members (Qt's QAbstractMetaCallEvent).
const void* queuedSignalSender(const QEvent* event)
{
    if (event->type() != QEvent::MetaCall)
        return nullptr;
    return *reinterpret_cast<const void* const*>(reinterpret_cast<const char*>(event) + sizeof(QEvent));
}

bool beforeEventDelivery(void** data)
{
    acquire(threadContext());
    acquire(threadKey(static_cast<const QObject*>(data[0])));
    acquire(senderKey(queuedSignalSender(static_cast<const QEvent*>(data[1]))));
    return false;
}

void watchEventDelivery()
{
    using Register = bool (*)(int, bool (*)(void**));
    auto registerCallback = reinterpret_cast<Register>(
        dlsym(RTLD_DEFAULT, "_ZN9QInternal16registerCallbackENS_8CallbackEPFbPPvE"));
    if (registerCallback)
        registerCallback(0 /* EventNotifyCallback */, beforeEventDelivery);
}

// The event hook is installed when the application object is made, on the
// main thread, before any event is delivered.
__attribute__((constructor)) void installStartUpHook()
{
    using AddPreRoutine = void (*)(void (*)());
    auto addPreRoutine = reinterpret_cast<AddPreRoutine>(dlsym(RTLD_DEFAULT, "_Z14qAddPreRoutinePFvvE"));
    if (addPreRoutine)
        addPreRoutine(watchEventDelivery);
}

// A functor posted to another thread is shared by the poster and the event
// that carries it, and freed by whichever lets it go last: often the poster,
// right after the receiver has run it. A connection's slot is shared the same
// way by the connection and each queued call of it, and once disconnected it
// is freed by whichever thread next walks the sender's connections. The count
// lives inside Qt, so the sanitizer would see the receiver's reads of the
// functor's captures and then the other thread's free, unordered. The functor
// is handed on wrapped: running it announces that it has run, and freeing it
// first takes that announcement. Wrapping announces too: an event dropped
// unrun (its receiver's thread ends first) is freed on that thread after the
// poster made the functor.
class AnnouncedCall : public QtPrivate::QSlotObjectBase
{
public:
    explicit AnnouncedCall(QtPrivate::QSlotObjectBase* call) : QSlotObjectBase(&impl), call_(call) { release(this); }

private:
    static void impl(int which, QSlotObjectBase* self, QObject* receiver, void** args, bool* equal)
    {
        auto* wrapped = static_cast<AnnouncedCall*>(self);
        switch (which) {
        case Destroy:
            acquire(wrapped);
            wrapped->call_->destroyIfLastRef();
            delete wrapped;
            break;
        case Call:
            wrapped->call_->call(receiver, args);
            release(wrapped);
            break;
        case Compare:
            *equal = wrapped->call_->compare(args);
            break;
        default:
            break;
        }
    }

    QtPrivate::QSlotObjectBase* call_;
};

// Qt's definition of the wrapper's own symbol (a wrapper is named as the
// mangled function it stands for), the one after ours in lookup order.
template <typename Fn>
Fn* qtOwn(Fn*, const char* symbol)
{
    return reinterpret_cast<Fn*>(dlsym(RTLD_NEXT, symbol));
}

// Calls Qt's function and, when it took what it was asked for (a function
// without a result always does), announces that.
template <typename Announce, typename R, typename... Params, typename... Args>
R callThen(Announce announce, R (*real)(Params...), Args... args)
{
    if constexpr (std::is_void_v<R>) {
        real(args...);
        announce();
    } else {
        const R taken = real(args...);
        if (taken)
            announce();
        return taken;
    }
}

// A wait gives the lock up inside Qt and takes it back there; the waiter is
// woken by what the waker did before the wake.
template <typename Time>
bool waitOnMutex(bool (*real)(void*, void*, Time), void* condition, void* mutex, Time time)
{
    release(mutex);
    const bool woken = real(condition, mutex, time);
    acquire(mutex);
    acquire(condition);
    return woken;
}

template <typename Time>
bool waitOnReadWriteLock(bool (*real)(void*, void*, Time), void* condition, void* lock, Time time)
{
    const bool forRead = takeReadLock(lock);
    release(forRead ? readersKey(lock) : lock);
    const bool woken = real(condition, lock, time);
    forRead ? acquireForRead(lock) : acquireForWrite(lock);
    acquire(condition);
    return woken;
}

// Drops a future copy's hold on the shared part (see the destructors below).
void dropFutureHold(void* self, void (*real)(void*))
{
    const void* shared = futureKey(self);
    const void* holders = static_cast<const char*>(shared) + 2;
    if (__atomic_load_n(static_cast<const int*>(shared), __ATOMIC_ACQUIRE) == 1)
        acquire(holders);
    else
        release(holders);
    real(self);
}

} // namespace

extern "C" {

// QMutex (and QRecursiveMutex, which uses its functions).
void _ZN6QMutex4lockEv(void* self)
{
    static const auto real = qtOwn(_ZN6QMutex4lockEv, __func__);
    callThen([self] { acquire(self); }, real, self);
}

bool _ZN6QMutex7tryLockEi(void* self, int timeout)
{
    static const auto real = qtOwn(_ZN6QMutex7tryLockEi, __func__);
    return callThen([self] { acquire(self); }, real, self, timeout);
}

void _ZN6QMutex6unlockEv(void* self)
{
    static const auto real = qtOwn(_ZN6QMutex6unlockEv, __func__);
    release(self);
    real(self);
}

// QBasicMutex locks and unlocks inline with atomics the sanitizer sees; only
// the contended paths run inside Qt.
void _ZN11QBasicMutex12lockInternalEv(void* self)
{
    static const auto real = qtOwn(_ZN11QBasicMutex12lockInternalEv, __func__);
    callThen([self] { acquire(self); }, real, self);
}

bool _ZN11QBasicMutex12lockInternalEi(void* self, int timeout)
{
    static const auto real = qtOwn(_ZN11QBasicMutex12lockInternalEi, __func__);
    return callThen([self] { acquire(self); }, real, self, timeout);
}

void _ZN11QBasicMutex14unlockInternalEv(void* self)
{
    static const auto real = qtOwn(_ZN11QBasicMutex14unlockInternalEv, __func__);
    release(self);
    real(self);
}

// QReadWriteLock.
void _ZN14QReadWriteLock11lockForReadEv(void* self)
{
    static const auto real = qtOwn(_ZN14QReadWriteLock11lockForReadEv, __func__);
    callThen([self] { acquireForRead(self); }, real, self);
}

bool _ZN14QReadWriteLock14tryLockForReadEv(void* self)
{
    static const auto real = qtOwn(_ZN14QReadWriteLock14tryLockForReadEv, __func__);
    return callThen([self] { acquireForRead(self); }, real, self);
}

bool _ZN14QReadWriteLock14tryLockForReadEi(void* self, int timeout)
{
    static const auto real = qtOwn(_ZN14QReadWriteLock14tryLockForReadEi, __func__);
    return callThen([self] { acquireForRead(self); }, real, self, timeout);
}

void _ZN14QReadWriteLock12lockForWriteEv(void* self)
{
    static const auto real = qtOwn(_ZN14QReadWriteLock12lockForWriteEv, __func__);
    callThen([self] { acquireForWrite(self); }, real, self);
}

bool _ZN14QReadWriteLock15tryLockForWriteEv(void* self)
{
    static const auto real = qtOwn(_ZN14QReadWriteLock15tryLockForWriteEv, __func__);
    return callThen([self] { acquireForWrite(self); }, real, self);
}

bool _ZN14QReadWriteLock15tryLockForWriteEi(void* self, int timeout)
{
    static const auto real = qtOwn(_ZN14QReadWriteLock15tryLockForWriteEi, __func__);
    return callThen([self] { acquireForWrite(self); }, real, self, timeout);
}

void _ZN14QReadWriteLock6unlockEv(void* self)
{
    static const auto real = qtOwn(_ZN14QReadWriteLock6unlockEv, __func__);
    release(takeReadLock(self) ? readersKey(self) : self);
    real(self);
}

// QWaitCondition.
bool _ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer(void* self, void* mutex, QDeadlineTimer deadline)
{
    static const auto real = qtOwn(_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer, __func__);
    return waitOnMutex(real, self, mutex, deadline);
}

bool _ZN14QWaitCondition4waitEP6QMutexm(void* self, void* mutex, unsigned long time)
{
    static const auto real = qtOwn(_ZN14QWaitCondition4waitEP6QMutexm, __func__);
    return waitOnMutex(real, self, mutex, time);
}

bool _ZN14QWaitCondition4waitEP14QReadWriteLock14QDeadlineTimer(void* self, void* lock, QDeadlineTimer deadline)
{
    static const auto real = qtOwn(_ZN14QWaitCondition4waitEP14QReadWriteLock14QDeadlineTimer, __func__);
    return waitOnReadWriteLock(real, self, lock, deadline);
}

bool _ZN14QWaitCondition4waitEP14QReadWriteLockm(void* self, void* lock, unsigned long time)
{
    static const auto real = qtOwn(_ZN14QWaitCondition4waitEP14QReadWriteLockm, __func__);
    return waitOnReadWriteLock(real, self, lock, time);
}

void _ZN14QWaitCondition7wakeOneEv(void* self)
{
    static const auto real = qtOwn(_ZN14QWaitCondition7wakeOneEv, __func__);
    release(self);
    real(self);
}

void _ZN14QWaitCondition7wakeAllEv(void* self)
{
    static const auto real = qtOwn(_ZN14QWaitCondition7wakeAllEv, __func__);
    release(self);
    real(self);
}

// QSemaphore.
void _ZN10QSemaphore7acquireEi(void* self, int n)
{
    static const auto real = qtOwn(_ZN10QSemaphore7acquireEi, __func__);
    callThen([self] { acquire(self); }, real, self, n);
}

bool _ZN10QSemaphore10tryAcquireEi(void* self, int n)
{
    static const auto real = qtOwn(_ZN10QSemaphore10tryAcquireEi, __func__);
    return callThen([self] { acquire(self); }, real, self, n);
}

bool _ZN10QSemaphore10tryAcquireEii(void* self, int n, int timeout)
{
    static const auto real = qtOwn(_ZN10QSemaphore10tryAcquireEii, __func__);
    return callThen([self] { acquire(self); }, real, self, n, timeout);
}

void _ZN10QSemaphore7releaseEi(void* self, int n)
{
    static const auto real = qtOwn(_ZN10QSemaphore7releaseEi, __func__);
    release(self);
    real(self, n);
}

// QFuture and QtConcurrent::run: the starter hands the task over when it
// reports the future started, the task takes it when it first asks whether
// it was cancelled; the task hands its results over when it reports them or
// itself finished, to whoever waits for the future or sees it finished.
void _ZN20QFutureInterfaceBase13reportStartedEv(void* self)
{
    static const auto real = qtOwn(_ZN20QFutureInterfaceBase13reportStartedEv, __func__);
    release(futureKey(self));
    real(self);
}

bool _ZNK20QFutureInterfaceBase10isCanceledEv(const void* self)
{
    static const auto real = qtOwn(_ZNK20QFutureInterfaceBase10isCanceledEv, __func__);
    const bool canceled = real(self);
    acquire(futureKey(self));
    return canceled;
}

void _ZN20QFutureInterfaceBase18reportResultsReadyEii(void* self, int begin, int end)
{
    static const auto real = qtOwn(_ZN20QFutureInterfaceBase18reportResultsReadyEii, __func__);
    release(futureKey(self));
    real(self, begin, end);
}

void _ZN20QFutureInterfaceBase14reportFinishedEv(void* self)
{
    static const auto real = qtOwn(_ZN20QFutureInterfaceBase14reportFinishedEv, __func__);
    release(futureKey(self));
    real(self);
}

void _ZN20QFutureInterfaceBase15waitForFinishedEv(void* self)
{
    static const auto real = qtOwn(_ZN20QFutureInterfaceBase15waitForFinishedEv, __func__);
    callThen([self] { acquire(futureKey(self)); }, real, self);
}

void _ZN20QFutureInterfaceBase13waitForResultEi(void* self, int index)
{
    static const auto real = qtOwn(_ZN20QFutureInterfaceBase13waitForResultEi, __func__);
    callThen([self] { acquire(futureKey(self)); }, real, self, index);
}

bool _ZNK20QFutureInterfaceBase10isFinishedEv(const void* self)
{
    static const auto real = qtOwn(_ZNK20QFutureInterfaceBase10isFinishedEv, __func__);
    return callThen([self] { acquire(futureKey(self)); }, real, self);
}

// A typed future's results are freed by whichever copy drops the last
// reference to them (a task's own copy on its pool thread, or the caller's):
// each copy hands its reads to that one over the count, as a shared
// pointer's does. The count's key is apart from the future's own, so that
// dropping a copy orders nothing else.
bool _ZNK20QFutureInterfaceBase6derefTEv(const void* self)
{
    static const auto real = qtOwn(_ZNK20QFutureInterfaceBase6derefTEv, __func__);
    const void* results = static_cast<const char*>(futureKey(self)) + 1;
    release(results);
    const bool stillShared = real(self);
    if (!stillShared)
        acquire(results);
    return stillShared;
}

// The shared part itself is freed by whichever copy drops the last hold on
// it, inside Qt's destructor; a copy's work (a task's clearing of the
// results) is handed over that count to the copy that frees, as above. The
// count is the shared part's first member: a copy that finds it at one holds
// the last reference, and nobody else can take a new one.
void _ZN20QFutureInterfaceBaseD1Ev(void* self)
{
    static const auto real = qtOwn(_ZN20QFutureInterfaceBaseD1Ev, __func__);
    dropFutureHold(self, real);
}

void _ZN20QFutureInterfaceBaseD2Ev(void* self)
{
    static const auto real = qtOwn(_ZN20QFutureInterfaceBaseD2Ev, __func__);
    dropFutureHold(self, real);
}

// QtConcurrent's map and filter engines: the caller hands its data over
// when it starts the run (blocking, or taking the barrier before it queues the
// engine), and takes the results back when a blocking run returns; the pool
// threads take the data over each time they ask whether the run was
// cancelled, before and after every block of iterations, and hand over what
// they did by then, to the engine and to its future. The two directions have
// keys of their own, so that the pool threads do not order one another.
void _ZN12QtConcurrent16ThreadEngineBase13startBlockingEv(void* self)
{
    static const auto real = qtOwn(_ZN12QtConcurrent16ThreadEngineBase13startBlockingEv, __func__);
    release(self);
    callThen([self] { acquire(engineDoneKey(self)); }, real, self);
}

void _ZN12QtConcurrent16ThreadEngineBase23acquireBarrierSemaphoreEv(void* self)
{
    static const auto real = qtOwn(_ZN12QtConcurrent16ThreadEngineBase23acquireBarrierSemaphoreEv, __func__);
    release(self);
    real(self);
}

bool _ZN12QtConcurrent16ThreadEngineBase10isCanceledEv(void* self)
{
    static const auto real = qtOwn(_ZN12QtConcurrent16ThreadEngineBase10isCanceledEv, __func__);
    release(engineDoneKey(self));
    if (const void* future = EngineAccess::future(self))
        release(futureKey(future));
    const bool canceled = real(self);
    acquire(self);
    return canceled;
}

// A poster wakes the receiving thread's main context after queueing the event.
void g_main_context_wakeup(void* context)
{
    static const auto real = qtOwn(g_main_context_wakeup, __func__);
    static auto globalDefault = reinterpret_cast<ContextFn>(dlsym(RTLD_DEFAULT, "g_main_context_default"));
    release(context ? context : (globalDefault ? globalDefault() : nullptr));
    real(context);
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*routine)(void*), void* arg)
{
    static const auto real = qtOwn(pthread_create, __func__);
    {
        ThreadEnds& ends = threadEnds();
        std::lock_guard<std::mutex> lock(ends.mutex);
        ends.finished.erase(arg);
        ends.running.insert(arg);
    }
    const int failed = real(thread, attr, runAndAnnounceEnd, new StartRoutine{routine, arg});
    if (failed) {
        ThreadEnds& ends = threadEnds();
        std::lock_guard<std::mutex> lock(ends.mutex);
        ends.running.erase(arg);
    }
    return failed;
}

bool _ZN7QThread4waitE14QDeadlineTimer(void* self, QDeadlineTimer deadline)
{
    static const auto real = qtOwn(_ZN7QThread4waitE14QDeadlineTimer, __func__);
    return callThen([self] { awaitThreadEnd(self); }, real, self, deadline);
}

bool _ZN7QThread4waitEm(void* self, unsigned long time)
{
    static const auto real = qtOwn(_ZN7QThread4waitEm, __func__);
    return callThen([self] { awaitThreadEnd(self); }, real, self, time);
}

// X events: libxcb allocates each one on Qt's event reader thread, and Qt's
// xcb plug-in hands it to the GUI thread through a lock-free queue of its
// own, where native event filters (ours among them) read it.
void* xcb_wait_for_event(void* connection)
{
    static const auto real = qtOwn(xcb_wait_for_event, __func__);
    void* event = real(connection);
    release(event);
    return event;
}

void* xcb_poll_for_event(void* connection)
{
    static const auto real = qtOwn(xcb_poll_for_event, __func__);
    void* event = real(connection);
    release(event);
    return event;
}

void* xcb_poll_for_queued_event(void* connection)
{
    static const auto real = qtOwn(xcb_poll_for_queued_event, __func__);
    void* event = real(connection);
    release(event);
    return event;
}

bool _ZN24QAbstractEventDispatcher17filterNativeEventERK10QByteArrayPvPl(void* self, const void* type,
                                                                         void* message, long* result)
{
    static const auto real = qtOwn(_ZN24QAbstractEventDispatcher17filterNativeEventERK10QByteArrayPvPl, __func__);
    acquire(message);
    return real(self, type, message, result);
}

// Signals our code emits (moc's code calls these).
void _ZN11QMetaObject8activateEP7QObjectPKS_iPPv(QObject* sender, const QMetaObject* meta, int index, void** argv)
{
    static const auto real = qtOwn(_ZN11QMetaObject8activateEP7QObjectPKS_iPPv, __func__);
    release(senderKey(sender));
    real(sender, meta, index, argv);
}

void _ZN11QMetaObject8activateEP7QObjectiiPPv(QObject* sender, int offset, int index, void** argv)
{
    static const auto real = qtOwn(_ZN11QMetaObject8activateEP7QObjectiiPPv, __func__);
    release(senderKey(sender));
    real(sender, offset, index, argv);
}

void _ZN11QMetaObject8activateEP7QObjectiPPv(QObject* sender, int index, void** argv)
{
    static const auto real = qtOwn(_ZN11QMetaObject8activateEP7QObjectiPPv, __func__);
    release(senderKey(sender));
    real(sender, index, argv);
}

// What our code posts itself, ordered by the receiver's thread.
void _ZN16QCoreApplication9postEventEP7QObjectP6QEventi(QObject* receiver, void* event, int priority)
{
    static const auto real = qtOwn(_ZN16QCoreApplication9postEventEP7QObjectP6QEventi, __func__);
    release(threadKey(receiver));
    real(receiver, event, priority);
}

bool _ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv(
    QObject* object, QtPrivate::QSlotObjectBase* slot, Qt::ConnectionType type, void* ret)
{
    static const auto real = qtOwn(
        _ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv, __func__);
    release(threadKey(object));
    return real(object, new AnnouncedCall(slot), type, ret);
}

// Connections to a function or functor (not to a named slot, which has no
// slot object).
QMetaObject::Connection _ZN7QObject11connectImplEPKS_PPvS1_S3_PN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPKiPK11QMetaObject(
    const QObject* sender, void** signal, const QObject* receiver, void** slot, QtPrivate::QSlotObjectBase* slotObject,
    Qt::ConnectionType type, const int* types, const QMetaObject* senderMeta)
{
    static const auto real = qtOwn(
        _ZN7QObject11connectImplEPKS_PPvS1_S3_PN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPKiPK11QMetaObject,
        __func__);
    return real(sender, signal, receiver, slot, slotObject ? new AnnouncedCall(slotObject) : nullptr, type, types,
                senderMeta);
}

bool _ZN11QMetaObject12invokeMethodEP7QObjectPKcN2Qt14ConnectionTypeE22QGenericReturnArgument16QGenericArgumentS7_S7_S7_S7_S7_S7_S7_S7_S7_(
    QObject* object, const char* member, Qt::ConnectionType type, QGenericReturnArgument ret,
    QGenericArgument a0, QGenericArgument a1, QGenericArgument a2, QGenericArgument a3, QGenericArgument a4,
    QGenericArgument a5, QGenericArgument a6, QGenericArgument a7, QGenericArgument a8, QGenericArgument a9)
{
    static const auto real = qtOwn(
        _ZN11QMetaObject12invokeMethodEP7QObjectPKcN2Qt14ConnectionTypeE22QGenericReturnArgument16QGenericArgumentS7_S7_S7_S7_S7_S7_S7_S7_S7_,
        __func__);
    release(threadKey(object));
    return real(object, member, type, ret, a0, a1, a2, a3, a4, a5, a6, a7, a8, a9);
}

void _ZN7QObject11deleteLaterEv(QObject* self)
{
    static const auto real = qtOwn(_ZN7QObject11deleteLaterEv, __func__);
    release(threadKey(self));
    real(self);
}

} // extern "C"
