// The card terminal simulator: zorvi_terminal_simulator --name SOCKET
// [--mode approve|decline|timeout|garbled|malformed|drop] [--code 116] [--delay ms] [--auth-code text]
// (timeout: charges and stays silent; approve with a delay past the client's
// time-out: answers late)
#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

#include "terminal_simulator.h"

int main(int argc, char **argv)
{
    // The application object has to exist before the parser processes its arguments and before the
    // simulator's sockets and timers are used.
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Card terminal simulator on a local socket"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("name"), QStringLiteral("Socket path or server name."), QStringLiteral("name"),
                      QStringLiteral("zorvi-terminal")});
    parser.addOption({QStringLiteral("mode"), QStringLiteral("approve, decline, timeout, garbled, malformed or drop."),
                      QStringLiteral("mode"), QStringLiteral("approve")});
    // No default is given, so an omitted code arrives as empty text and the simulator picks the
    // one that suits the mode.
    parser.addOption({QStringLiteral("code"), QStringLiteral("Response code to answer (approve: 000, decline: 100)."),
                      QStringLiteral("code")});
    parser.addOption({QStringLiteral("delay"), QStringLiteral("Milliseconds to wait before answering."),
                      QStringLiteral("ms"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("auth-code"), QStringLiteral("Approval code of the approvals (default: a fresh one)."),
                      QStringLiteral("text")});
    // On --help or an unknown option this call ends the process itself, and nothing below runs.
    parser.process(app);

    // An unknown mode exits with 2, a failed listen with 1, so a calling script can tell them
    // apart.
    const auto mode = TerminalSimulator::modeFromName(parser.value(QStringLiteral("mode")));
    if (!mode) {
        std::fprintf(stderr, "unknown mode: %s\n", qPrintable(parser.value(QStringLiteral("mode"))));
        return 2;
    }
    TerminalSimulator simulator;
    simulator.setMode(*mode, parser.value(QStringLiteral("code")));
    // Text that is not a number becomes 0, which means no added wait.
    simulator.setDelay(parser.value(QStringLiteral("delay")).toInt());
    simulator.setAuthCode(parser.value(QStringLiteral("auth-code")));
    if (!simulator.listen(parser.value(QStringLiteral("name")))) {
        std::fprintf(stderr, "cannot listen on %s\n", qPrintable(parser.value(QStringLiteral("name"))));
        return 1;
    }
    std::printf("card terminal simulator on %s (%s)\n", qPrintable(simulator.serverName()),
                qPrintable(parser.value(QStringLiteral("mode"))));
    // Output to a pipe is buffered, so without the flush a parent process waiting for this line
    // might not see it while the event loop runs.
    std::fflush(stdout);
    return app.exec();
}
