#pragma once

#include <QCoreApplication>
#include <QThread>

#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

// Who may reach a replaceable service.
enum class TKOBUServiceThreads {
    // Any thread: Get() copies the shared pointer under a lock, so a caller keeps the
    // service it got alive even while another thread replaces it.
    AnyThread,
    // The GUI thread only (asserted; no lock). Before the application object exists
    // the program has only one thread, which counts as the GUI thread.
    GuiThread
};

// A process-wide service the program reaches by interface and tests replace: the
// message dialogs, the credential store, the clock, ...
//
// TInterface is the service's interface (a class with virtual functions, or a
// std::function). MakeDefault (optional; a function returning std::shared_ptr<TInterface>)
// makes the real service the first time Get() finds none; without it Get() answers none
// and the caller falls back itself.
//
// Declaring a service, e.g. an error dialog:
//
//     // KOBUErrorDialog.h
//     class TKOBUErrorDialog { public: virtual ~TKOBUErrorDialog() = default;
//                              virtual void Show(const QString &aReport) = 0; };
//     std::shared_ptr<TKOBUErrorDialog> KOBUMakeErrorDialog(); // the real one
//     using KOBUErrorDialogs =
//         TKOBUService<TKOBUErrorDialog, TKOBUServiceThreads::GuiThread, &KOBUMakeErrorDialog>;
//
//     // callers                              // tests
//     KOBUErrorDialogs::Get()->Show(report);   KOBUErrorDialogs::TScoped fake(
//                                                  std::make_shared<TFakeErrorDialog>());
//
// The program itself replaces a service with Set (say, at start-up); Set(nullptr)
// returns to the default.
template<class TInterface, TKOBUServiceThreads Threads, auto MakeDefault = nullptr>
class TKOBUService
{
public:
    using TPointer = std::shared_ptr<TInterface>;

    // The current service (the default is made on first use), or none without a default.
    static TPointer Get()
    {
        TSlot &s = slot();
        TLock lock(s);
        if (!s.current) {
            if constexpr (!std::is_null_pointer_v<decltype(MakeDefault)>)
                s.current = MakeDefault();
        }
        return s.current;
    }

    // Installs aService and returns the one it replaces (none: the default, made again
    // when next asked for).
    static TPointer Set(TPointer aService)
    {
        TSlot &s = slot();
        TLock lock(s);
        std::swap(s.current, aService);
        return aService;
    }

    // Installs a service for its own lifetime and then puts the previous one back.
    class TScoped
    {
    public:
        explicit TScoped(TPointer aService)
            : fPrevious(Set(std::move(aService)))
        {}
        ~TScoped() { Set(std::move(fPrevious)); }
        TScoped(const TScoped &) = delete;
        TScoped &operator=(const TScoped &) = delete;

    private:
        TPointer fPrevious;
    };

private:
    struct TSlot
    {
        std::mutex mutex;
        TPointer current;
    };

    // Locks for services of any thread; asserts the GUI thread for the others.
    class TLock
    {
    public:
        explicit TLock(TSlot &aSlot)
        {
            if constexpr (Threads == TKOBUServiceThreads::AnyThread) {
                fLock = std::unique_lock(aSlot.mutex);
            } else {
                Q_ASSERT_X(!QCoreApplication::instance() ||
                               QThread::currentThread() == QCoreApplication::instance()->thread(),
                           "TKOBUService", "a GUI-thread service reached from another thread");
            }
        }

    private:
        std::unique_lock<std::mutex> fLock;
    };

    static TSlot &slot()
    {
        static TSlot s;
        return s;
    }
};
