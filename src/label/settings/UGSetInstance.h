#pragma once
// The process-wide objects (settings, paper presets, language texts, clipboard
// format, log) exist once while the program runs. Start-up owns them; each one
// makes itself the current instance when it is made, and the one it replaced
// comes back when it goes, so a test can stand up its own for a while.

#include <atomic>

template <class T> class TProcessWide {
public:
    // The current instance, or none before start-up made one.
    static T *Instance() noexcept { return sCurrent.load(std::memory_order_acquire); }

    TProcessWide(const TProcessWide &) = delete;
    TProcessWide &operator=(const TProcessWide &) = delete;

protected:
    TProcessWide() = default;
    ~TProcessWide()
    {
        if (FSelf) {
            T *expected = FSelf;
            sCurrent.compare_exchange_strong(expected, FPrevious, std::memory_order_acq_rel);
        }
    }

    // Called by the derived constructor once the object is complete.
    void MakeCurrent(T *self) noexcept
    {
        FSelf = self;
        FPrevious = sCurrent.exchange(self, std::memory_order_acq_rel);
    }

private:
    T *FSelf = nullptr;
    T *FPrevious = nullptr;
    static inline std::atomic<T *> sCurrent{nullptr};
};
