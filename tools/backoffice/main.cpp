// The demo back office: serves the demo data over HTTPS on loopback and the
// realtime channel over wss, until it is stopped.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include "back_office.h"
#include "realtime_server.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("HTTPS port"), QStringLiteral("port"), QStringLiteral("8443"));
    QCommandLineOption rtOpt(QStringLiteral("realtime-port"), QStringLiteral("wss port"), QStringLiteral("port"), QStringLiteral("6001"));
    parser.addOptions({portOpt, rtOpt});
    // Ends the process by itself on --help or an unknown option, before anything listens.
    parser.process(app);

    // Created after app and destroyed before it, as its sockets and timers need the application
    // object.
    BackOffice backOffice;
    if (!backOffice.start(quint16(parser.value(portOpt).toUInt()), parser.value(rtOpt).toInt())) {
        QTextStream(stderr) << "back office: cannot listen on port " << parser.value(portOpt) << "\n";
        return 1;
    }
    QTextStream out(stdout);
    out << "Zorvi demo back office on " << backOffice.url()
        << " (realtime wss://127.0.0.1:" << backOffice.realtime()->port() << ")\n";
    // data() gives a null document when there is no users file, hence the array check before the
    // loop.
    const auto &users = backOffice.data(QStringLiteral("users"));
    if (users.is_array())
        for (const auto &u : users)
            out << "  demo account: " << QString::fromStdString(u.value("email", ""))
                << "  password: " << QString::fromStdString(u.value("password", "")) << "\n";
    // exec() blocks until the program ends, so buffered lines would otherwise stay unseen while it
    // serves.
    out.flush();
    return app.exec();
}
