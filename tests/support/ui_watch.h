#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <malloc.h>
#include <thread>
#include <time.h>

// gcc names the address sanitizer with a macro, clang as a feature.
#if defined(__SANITIZE_ADDRESS__)
#define ZORVI_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZORVI_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef ZORVI_ADDRESS_SANITIZER
// The sanitizer's allocator: what the program holds, without its quarantine.
// (Its mallinfo2 answers zeros.)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

// What the heap holds for the program at this moment.
inline qint64 liveHeapBytes()
{
#ifdef ZORVI_ADDRESS_SANITIZER
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
#endif
}

// Watches the window's thread while something big comes in: how late a
// 10 ms timer on it fires at worst, on the clock and in the CPU the thread
// spent meanwhile (a loaded machine stretches the first, not the second),
// and (sampled from another thread, so a copy the UI thread holds briefly
// is seen too) the most heap in use. Made on the thread it watches.
class UiWatch
{
public:
    UiWatch()
    {
        _since.start();
        _cpuAtTick = threadCpuMs();
        QObject::connect(&_timer, &QTimer::timeout, [this] {
            _latest = std::max(_latest, _since.restart() - 10);
            const double cpu = threadCpuMs();
            _latestCpu = std::max(_latestCpu, cpu - _cpuAtTick);
            _cpuAtTick = cpu;
        });
        _timer.start(10);
        _sampler = std::thread([this] {
            while (!_stop) {
                qint64 peak = _peak;
                const qint64 now = liveHeapBytes();
                while (now > peak && !_peak.compare_exchange_weak(peak, now)) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~UiWatch()
    {
        _stop = true;
        _sampler.join();
    }
    // Starts watching afresh from here.
    void restart()
    {
        _latest = 0;
        _latestCpu = 0;
        _since.restart();
        _cpuAtTick = threadCpuMs();
        _peak = liveHeapBytes();
    }
    qint64 latestTickMs() const { return _latest; }
    // The most CPU the watched thread spent between two ticks.
    double latestTickCpuMs() const { return _latestCpu; }
    qint64 peakMegabytes() const { return _peak / (1024 * 1024); }

    // The CPU the calling thread has spent so far.
    static double threadCpuMs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }

private:

    QTimer _timer;
    QElapsedTimer _since;
    qint64 _latest = 0;
    double _latestCpu = 0;
    double _cpuAtTick = 0;
    std::atomic<qint64> _peak{0};
    std::atomic<bool> _stop{false};
    std::thread _sampler;
};
