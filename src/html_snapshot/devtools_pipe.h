#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>

class QSocketNotifier;

// The browser's DevTools channel as a pair of pipes: the browser reads
// commands on its file descriptor 3 and writes replies and events on 4, each
// message a JSON text ended by a NUL byte. Nothing listens on a port, so no
// other program, local account or page can reach the browser.
class DevToolsPipe : public QObject
{
    Q_OBJECT
public:
    explicit DevToolsPipe(QObject *parent = nullptr);
    ~DevToolsPipe() override;

    // Makes the two pipes; false when the system gives none.
    bool open();
    // Called in the child between fork and exec: puts the browser's ends on
    // descriptors 3 and 4 (open across exec). Uses async-signal-safe calls only.
    void placeInChild() const;
    // After the browser started: our copies of its ends are closed, so the
    // channel ends when the browser does.
    void browserStarted();
    void close();
    bool isOpen() const { return _toBrowser >= 0; }

    // Queues one message; sent as the pipe takes it.
    void send(const QByteArray &json);

Q_SIGNALS:
    void message(const QByteArray &json);
    void closed();

private:
    void readReady();
    void flush();

    int _toBrowser = -1;    // our writing end
    int _fromBrowser = -1;  // our reading end
    int _browserReads = -1; // the browser's ends, ours until it started
    int _browserWrites = -1;
    QSocketNotifier *_readable = nullptr;
    QSocketNotifier *_writable = nullptr;
    QByteArray _in;
    QByteArray _out;
};
