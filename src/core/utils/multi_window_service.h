#pragma once

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

struct CustomerPOVModel;
template <typename T>
class QPromise;

// One opened customer display: a second instance of this program, started
// with "multi_window" as its first argument. Messages go down its standard
// input, one JSON object per line ({"method": ..., "arguments": <text>});
// it answers each message it accepts with one line ("result success") on its
// standard output, in order.
class CustomerWindow : public QObject
{
    Q_OBJECT
public:
    explicit CustomerWindow(QObject *parent = nullptr);
    ~CustomerWindow() override;

    // Starts the program with the given arguments (an argument list, never a
    // shell). The future finishes once the process runs, or fails when it
    // cannot be started.
    QFuture<void> start(const QString &program, const QStringList &arguments);
    bool isRunning() const;
    qint64 processId() const;

    // Sends one method call; the future gets the reply line, or fails when
    // the display ends before answering. When the display is not running
    // nothing is written and the future finishes at once with an empty reply.
    QFuture<QString> call(const QString &method, const QString &argument);
    // Writes raw bytes to the display's input (checks of the display's own
    // guards). Nothing is written when it is not running.
    bool writeRaw(const QByteArray &bytes);

    // Ends the display process and waits for it.
    void close();

    // The message line for one method call.
    static QByteArray frame(const QString &method, const QString &argument);

Q_SIGNALS:
    void replyReceived(const QString &reply);
    void finished();

private:
    void readReplies();
    void failPending(const QString &why);

    QProcess _process;
    QByteArray _buffer;
    QList<std::shared_ptr<QPromise<QString>>> _pending;
};

// Knows which role this process plays. The customer display is a second
// instance of the program started with "multi_window" as its first argument.
//
// In the main window it opens the display and sends it the cart after every
// change; in the display it receives those messages. Each opening makes a
// new display window, and messages go to the newest one.
class MultiWindowService
{
public:
    static inline const QString productsMethod = QStringLiteral("products");
    static inline const QString successReply = QStringLiteral("result success");
    static inline const QString errorReply = QStringLiteral("result error");
    static constexpr int windowWidth = 1280;
    static constexpr int windowHeight = 720;
    static inline const QString windowTitle = QStringLiteral("Customer POV");

    // True exactly when the first argument (after the program name) is "multi_window".
    static bool decideSubWindow(const QStringList &arguments);
    static void init(const QStringList &arguments);
    static bool isSubWindow();

    // --- main window ---

    // Opens a new display window (1280 x 720, centred, "Customer POV"); it
    // replaces the earlier one as the receiver of messages. The future
    // finishes once the display process runs.
    static QFuture<void> createWindow();
    // The window of the last createWindow, or none.
    static CustomerWindow *customerWindow();
    // The program started as the display: this program unless set (tests).
    static void setProgram(const QString &path);
    // The arguments the display is started with.
    static QStringList windowArguments();

    // Sends one customer-display message with the method "products". Without
    // an open display (never opened, or closed) it only writes a console line
    // and the future finishes at once with an empty reply. The sender does
    // not wait for it.
    static QFuture<QString> emitModel(const CustomerPOVModel &model);
    static QFuture<QString> emitText(const QString &jsonText);

    // In-process receiver in place of a display window (state-holder tests):
    // when installed, messages go to it instead.
    using DisplayChannel = std::function<void(const QString &method, const QString &argument)>;
    static void setDisplayChannel(DisplayChannel channel);
    // True while messages have somewhere to go.
    static bool hasDisplayWindow();

    // --- customer display ---

    // Receives the messages of the process that started this one on the
    // standard input, for the life of the process. Only the method "products"
    // is accepted: its argument goes to the callback and "result success" is
    // answered; a callback that throws gets "result error". Other methods and
    // lines that are not a message are dropped without an answer. When the
    // input ends (the main window is gone) the display quits.
    using Listener = std::function<void(const QString &argument)>;
    static void listen(Listener callback);

    // The reply to one input line, or none when the line is dropped.
    static std::optional<QString> handleLine(const QByteArray &line, const Listener &callback);

    // The window size and title given on the display's command line
    // ("--window-size=WxH", "--window-title=..."), defaults otherwise.
    struct WindowSpec
    {
        int width = windowWidth;
        int height = windowHeight;
        QString title = windowTitle;
    };
    static WindowSpec windowSpec(const QStringList &arguments);
};
