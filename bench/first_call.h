#pragma once

// What a fresh process pays for its first call, beside the warm figures the
// benchmarks report: the benchmark program runs itself again with
// "--first-call=<mode>", the child times its first call in that mode and
// prints the milliseconds, on the clock and of CPU (the process's: a core
// shared with other work stretches the first, not the second); the parent
// reports them (the median of a few fresh processes, and the slowest)
// before its benchmarks run.
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <functional>
#include <vector>

namespace first_call {

// The mode this process was started in; empty for a normal benchmark run.
inline QString mode(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--first-call=", 13) == 0)
            return QString::fromLatin1(argv[i] + 13);
    return {};
}

// The CPU this process (or with CLOCK_THREAD_CPUTIME_ID, this thread) has
// used so far, in milliseconds.
inline double cpuMs(clockid_t which = CLOCK_PROCESS_CPUTIME_ID)
{
    timespec t{};
    clock_gettime(which, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Pages this process has touched for the first time so far (a fresh
// process pays for each; on some virtual machines tens of microseconds).
inline long pageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// In the child: times the call and prints "clockMs cpuMs pageFaults".
inline int timeAndPrint(const std::function<void()> &call)
{
    const double cpu0 = cpuMs();
    const long faults0 = pageFaults();
    QElapsedTimer clock;
    clock.start();
    call();
    const double wall = double(clock.nsecsElapsed()) / 1e6;
    std::printf("%.3f %.3f %ld\n", wall, cpuMs() - cpu0, pageFaults() - faults0);
    return 0;
}

// In the parent: runs `runs` fresh processes of the mode and reports them.
inline void report(const char *self, const QString &mode, const char *what, int runs = 5)
{
    std::vector<double> ms, cpu, faults;
    for (int i = 0; i < runs; ++i) {
        QProcess child;
        child.start(QString::fromLocal8Bit(self), {QStringLiteral("--first-call=") + mode});
        child.waitForFinished(120000);
        const QStringList f = QString::fromLatin1(child.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
        bool wallOk = false, cpuOk = false;
        const double wall = f.value(0).toDouble(&wallOk);
        const double used = f.value(1).toDouble(&cpuOk);
        if (wallOk && cpuOk) {
            ms.push_back(wall);
            cpu.push_back(used);
            faults.push_back(f.value(2).toDouble());
        }
    }
    if (ms.empty()) {
        std::fprintf(stderr, "first call, %s: no figure\n", what);
        return;
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    std::sort(faults.begin(), faults.end());
    std::fprintf(stderr,
                 "first call in a fresh process, %s: median %.2f ms (CPU %.2f ms, %.0f page faults), "
                 "slowest %.2f ms (CPU %.2f ms) (%zu processes)\n",
                 what, ms[ms.size() / 2], cpu[cpu.size() / 2], faults[faults.size() / 2], ms.back(), cpu.back(),
                 ms.size());
}

} // namespace first_call
