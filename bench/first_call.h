#pragma once

// What a fresh process pays for its first call, beside the warm figures the
// benchmarks report: the benchmark program runs itself again with
// "--first-call=<mode>", the child times its first call in that mode and
// prints the milliseconds; the parent reports them (the median of a few
// fresh processes, and the slowest) before its benchmarks run.
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstring>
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

// In the child: times the call and prints the milliseconds.
inline int timeAndPrint(const std::function<void()> &call)
{
    QElapsedTimer clock;
    clock.start();
    call();
    std::printf("%.3f\n", double(clock.nsecsElapsed()) / 1e6);
    return 0;
}

// In the parent: runs `runs` fresh processes of the mode and reports them.
inline void report(const char *self, const QString &mode, const char *what, int runs = 5)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QProcess child;
        child.start(QString::fromLocal8Bit(self), {QStringLiteral("--first-call=") + mode});
        child.waitForFinished(120000);
        bool ok = false;
        const double value = QString::fromLatin1(child.readAllStandardOutput()).trimmed().toDouble(&ok);
        if (ok)
            ms.push_back(value);
    }
    if (ms.empty()) {
        std::fprintf(stderr, "first call, %s: no figure\n", what);
        return;
    }
    std::sort(ms.begin(), ms.end());
    std::fprintf(stderr, "first call in a fresh process, %s: median %.2f ms, slowest %.2f ms (%zu processes)\n", what,
                 ms[ms.size() / 2], ms.back(), ms.size());
}

} // namespace first_call
