// What a cashier waits for at the keyboard, driven as a person drives it:
// the real program started on a 100,000-product store in a window of a real
// X server, and a keyboard-wedge scanner's bursts (keys 15 ms apart, then
// Enter) and search keys (a person's pace) sent as X events (XTEST), beside
// a bare Qt floor of the same rows: a line edit whose Enter adds the scanned
// product's row to a list view, and a line edit whose keys show the names
// that contain the text in a list view. Run it on an X server
// (tools/with_xvfb.sh); ZORVI_BENCH_COUNTER_PRODUCTS=1000000 for the large
// store, the floor included; ZORVI_BENCH_COUNTER_PINNED=1 for every product
// pinned by the back office.
//
// Each benchmark starts the program (or the floor) as a child process on the
// store. The child reports on its standard output, whenever its UI loop
// goes idle after something happened: the steady clock, the UI thread's
// processor time so far, the most it spent in one turn of its loop since the
// last report, and how many keys, cart-row
// paints and hit-list paints it has seen. The parent sends the keys and
// times on the same steady clock:
// - scan: from the Enter sent to the first idle after the cart's row was
//   repainted (the frame flushed to the X server), with the keyboard on the
//   home screen, and again with the product list open (its search box has
//   the keyboard); the first scan of the fresh process apart;
// - per key of a burst: the UI thread's busy time from the burst's first key
//   to the idle after its last, over the keys, and the longest turn of its
//   loop meanwhile (a single key's cost);
// - after ready: what the UI thread spends in the half second after the
//   window is ready, when a cashier's first keys may come;
// Each burst and key is timed from a mark the child answers once it has
// read the command: what the UI thread did before (start-up, the answers to
// the keys before) is counted to no key.
// - search key: from the key sent to the first idle after the list shows the
//   hits of what was typed (its changed rows repainted; at once when the
//   rows it shows are the hits); the UI thread's busy time for it and its
//   longest stretch;
// - internal: the program's own scan (InvoiceCubit::scanBarcode called in
//   the child) to the same idle, the figure bench_invoice_panel reports;
// - pane key: the same search keys typed into the products pane's search
//   box (clicked with the X pointer), from the key to the first idle after
//   the grid shows the hits (its changed tiles repainted; at once when the
//   tiles it shows are the hits), beside the floor's bare list view's keys.
// BM_Ranking_1M weighs the product list's ranking over 1,000,000 products
// (the catalogue's search texts), which runs on the search worker.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QSocketNotifier>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <optional>
#include <time.h>
#include <unistd.h>

#include "catalogue_fixture.h"
#include "till_store.h"

#include "app/app_main.h"
#include "app/app_main_bloc_provider.h"
#include "app/pos.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/products/products_cubit.h"
#include "core/model/product_search.h"
#include "ui/helper/navigator.h"
#include "ui/screens/home/body/products/products.h"
#include "ui/screens/home/body/products/products_item.h"
#include "ui/widgets/form_field.h"
#include "ui/screens/home/body/invoice/cart_table_view.h"
#include "ui/screens/home/body/invoice/item_selector.h"
#include "ui/screens/home/home_bloc_provider.h"
#include "ui/screens/home/home_body.h"
#include "ui/screens/home/home_screen.h"
#include "ui/widgets/searchable_dropdown.h"

namespace {

using namespace catalogue_fixture;

qint64 steadyUs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// ------------------------------------------------------------------ child

// Reports the UI loop's work as described above; the program's or the
// floor's parts are found by the subclasses.
class Watch : public QObject
{
public:
    Watch() : QObject(qApp)
    {
        qApp->installEventFilter(this);
        auto *dispatcher = QAbstractEventDispatcher::instance();
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { idle(); });
        _stdin = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(_stdin, &QSocketNotifier::activated, this, [this] { command(); });
    }

protected:
    virtual bool ready() = 0;
    virtual QWidget *cartView() = 0;
    virtual bool isHitList(QWidget *widget) = 0;
    virtual void scanInside(const QString &code) = 0;
    virtual void onReady() {}
    // Any other command of the parent's; false when unknown.
    virtual bool otherCommand(const QString &) { return false; }

    void cartChanged() { _cartChanged = true; }
    // The list was given new rows: shown once its view has painted.
    void listChanged() { _listChanged = true; }
    // The list was given the rows it shows already: shown now.
    void listShown() { _listPainted = true; }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWindowType() && event->spontaneous())
            ++_keys;
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (_cartChanged && _isReady && w == cartView()) {
                _cartChanged = false;
                _rowPainted = true;
            }
            if (_listChanged && _isReady && isHitList(w)) {
                _listChanged = false;
                _listPainted = true;
            }
        }
        return false;
    }

private:
    void idle()
    {
        const qint64 now = steadyUs();
        // What the UI thread spent: its processor time, and the longest
        // turn of the loop (what it spent between two idle moments).
        timespec cpu{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        const qint64 busy = qint64(cpu.tv_sec) * 1000000 + cpu.tv_nsec / 1000;
        _longestUs = std::max(_longestUs, busy - _busyUs);
        _busyUs = busy;
        if (!_isReady) {
            if (ready()) {
                _isReady = true;
                onReady();
                // Ahead of the scanner listener's filter, which swallows the keys it holds.
                qApp->removeEventFilter(this);
                qApp->installEventFilter(this);
                std::printf("ready\n");
                // What start-up spent is no key's: the first burst and key
                // count from here.
                report(now);
            }
            return;
        }
        if (_rowPainted) {
            _rowPainted = false;
            ++_rows;
        }
        if (_listPainted) {
            _listPainted = false;
            ++_lists;
        }
        if (_keys == _reportedKeys && _rows == _reportedRows && _lists == _reportedLists)
            return;
        report(now);
    }

    void report(qint64 now)
    {
        _reportedKeys = _keys;
        _reportedRows = _rows;
        _reportedLists = _lists;
        std::printf("idle %lld %lld %lld %d %d %d\n", (long long)now, (long long)_busyUs, (long long)_longestUs, _keys,
                    _rows, _lists);
        std::fflush(stdout);
        _longestUs = 0;
    }

    void command()
    {
        char line[256];
        const ssize_t n = ::read(STDIN_FILENO, line, sizeof line - 1);
        if (n <= 0) {
            _stdin->setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        line[n] = 0;
        const QString text = QString::fromUtf8(line).trimmed();
        if (text == QLatin1String("mark")) {
            // What was spent before this belongs to no key sent after it.
            timespec cpu{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
            const qint64 busy = qint64(cpu.tv_sec) * 1000000 + cpu.tv_nsec / 1000;
            // The longest turn since the last report, this one's so far included.
            std::printf("mark %lld %lld\n", (long long)busy, (long long)std::max(_longestUs, busy - _busyUs));
            _busyUs = busy;
            _longestUs = 0;
            std::fflush(stdout);
        } else if (text == QLatin1String("quit")) {
            QCoreApplication::quit();
        } else if (text.startsWith(QLatin1String("internal "))) {
            std::printf("start %lld\n", (long long)steadyUs());
            std::fflush(stdout);
            scanInside(text.mid(9));
        } else {
            otherCommand(text);
        }
    }

    QSocketNotifier *_stdin;
    qint64 _busyUs = 0;
    qint64 _longestUs = 0;
    bool _isReady = false;
    bool _cartChanged = false;
    bool _listChanged = false;
    bool _rowPainted = false;
    bool _listPainted = false;
    int _keys = 0, _rows = 0, _lists = 0;
    int _reportedKeys = 0, _reportedRows = 0, _reportedLists = 0;
};

// The program: its own start-up; the selling screen opened once the splash
// has drawn (as the splash does when its time is up).
class ProgramWatch : public Watch
{
public:
    explicit ProgramWatch(int expected) : _expected(expected), _lastBarcode(barcodeOf(expected - 1)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!_homeOpened && event->type() == QEvent::Paint && watched->objectName() == QLatin1String("splashScreen")) {
            _homeOpened = true;
            QTimer::singleShot(0, this, [] {
                till_store::appRoot()->pos()->navigator()->pushReplacementNamed(QStringLiteral("/HomeScreen"));
            });
        }
        // Rows are touched by an answer, never by the key itself.
        if (event->type() == QEvent::KeyPress && event->spontaneous())
            _rowsTouched = false;
        if (event->type() == QEvent::Show)
            if (auto *menu = qobject_cast<SearchableDropdownMenu *>(watched)) {
                const QAbstractItemModel *rows = menu->hitList()->model();
                const auto touched = [this] { _rowsTouched = true; };
                connect(rows, &QAbstractItemModel::dataChanged, this, touched);
                connect(rows, &QAbstractItemModel::rowsInserted, this, touched);
                connect(rows, &QAbstractItemModel::rowsRemoved, this, touched);
            }
        return Watch::eventFilter(watched, event);
    }
    bool ready() override
    {
        HomeScreen *home = till_store::appRoot() ? till_store::appRoot()->findChild<HomeScreen *>() : nullptr;
        if (!home || !home->holders() || !home->homeBody() || !home->homeBody()->isVisible())
            return false;
        ProductsCubit *products = home->holders()->productsCubit();
        if (products->catalogue().size() != _expected || !products->findByBarcode(_lastBarcode))
            return false;
        _home = home;
        return home->findChild<invoice_panel::CartTableView *>() != nullptr;
    }
    void onReady() override
    {
        InvoiceCubit *cart = _home->holders()->invoiceCubit();
        _selector = _home->findChild<invoice_panel::ItemSelector *>(QStringLiteral("productSelector"));
        connect(cart, &Cubit::stateChanged, this, [this](const QString &state) {
            if (state == QLatin1String("SelectProduct") || state == QLatin1String("IncreaseCounter"))
                cartChanged();
        });
        // The pane's search: its hits are in once the holder says "Search";
        // the tiles that changed are repainted, tiles that show the hits
        // already are shown at once.
        ProductsCubit *products = _home->holders()->productsCubit();
        _pane = _home->findChild<Products *>();
        connect(products, &Cubit::stateChanged, this, [this](const QString &state) {
            if (_paneMode && state == QLatin1String("Search"))
                hitsIn();
        });
        if (_pane) {
            const QAbstractItemModel *tiles = _pane->grid()->model();
            const auto touched = [this] { _rowsTouched = true; };
            connect(tiles, &QAbstractItemModel::dataChanged, this, touched);
            connect(tiles, &QAbstractItemModel::rowsInserted, this, touched);
            connect(tiles, &QAbstractItemModel::rowsRemoved, this, touched);
            connect(tiles, &QAbstractItemModel::modelReset, this, touched);
        }
        // A search's hits: the rows that changed are repainted; hits the
        // list shows already are shown at once.
        if (_selector)
            connect(_selector->productDropdown(), &SearchableDropdownState::hitsShown, this, [this] {
                if (!_selector->ranking())
                    hitsIn();
            });
        QWidget *window = _home->window();
        window->activateWindow();
        window->raise();
    }
    QWidget *cartView() override
    {
        auto *table = _home ? _home->findChild<invoice_panel::CartTableView *>() : nullptr;
        return table ? table->viewport() : nullptr;
    }
    bool isHitList(QWidget *widget) override
    {
        if (_paneMode)
            return _pane && widget == _pane->grid()->viewport();
        for (QWidget *w = widget; w; w = w->parentWidget())
            if (qobject_cast<SearchableDropdownMenu *>(w))
                return true;
        return false;
    }
    void scanInside(const QString &code) override
    {
        if (_home)
            _home->holders()->invoiceCubit()->scanBarcode(code);
    }
    // "pane": where the products pane's search box is on the screen (its
    // middle) and whether it has the keyboard; its keys count from then.
    bool otherCommand(const QString &text) override
    {
        if (text != QLatin1String("pane"))
            return false;
        QWidget *box = _pane && _pane->searchField() ? _pane->searchField()->lineEdit() : nullptr;
        const QPoint middle = box ? box->mapToGlobal(box->rect().center()) : QPoint(-1, -1);
        _paneMode = box != nullptr;
        std::printf("pane %d %d %d\n", middle.x(), middle.y(), box && box->hasFocus() ? 1 : 0);
        std::fflush(stdout);
        return true;
    }

private:
    const int _expected;
    const QString _lastBarcode;
    bool _homeOpened = false;
    // A search's hits are in: the list waits for its repaint when rows
    // changed, else they are shown already.
    void hitsIn()
    {
        if (_rowsTouched)
            listChanged();
        else
            listShown();
        _rowsTouched = false;
    }
    bool _rowsTouched = false;
    HomeScreen *_home = nullptr;
    QPointer<invoice_panel::ItemSelector> _selector;
    QPointer<Products> _pane;
    bool _paneMode = false; // the keys go to the pane's search box
};

// The floor: a bare line edit whose Enter looks the scanned barcode up and
// adds the product's row to a list view, and a second one (Tab) whose every
// key scans the same names (100,000 or 1,000,000) for the typed text on the
// UI thread and shows the names that contain it in a list view.
class FloorWatch : public Watch
{
public:
    explicit FloorWatch(int products)
    {
        QStringList names;
        names.reserve(products);
        for (int i = 0; i < products; ++i) {
            names << QStringLiteral("Product %1").arg(i);
            _byBarcode.insert(barcodeOf(i), i);
        }
        _names = names;
        _window.resize(1280, 800);
        auto *layout = new QVBoxLayout(&_window);
        _field = new QLineEdit(&_window);
        _search = new QLineEdit(&_window);
        _hits = new QListView(&_window);
        _hits->setModel(&_shown);
        _hits->setUniformItemSizes(true);
        _cart = new QListView(&_window);
        _cart->setModel(&_rows);
        layout->addWidget(_field);
        layout->addWidget(_search);
        layout->addWidget(_hits, 2);
        layout->addWidget(_cart, 1);
        QObject::connect(_search, &QLineEdit::textEdited, &_window, [this](const QString &text) {
            QStringList hits;
            for (const QString &name : std::as_const(_names))
                if (name.contains(text, Qt::CaseInsensitive))
                    hits.append(name);
            _shown.setStringList(hits);
            listChanged();
        });
        QObject::connect(_field, &QLineEdit::returnPressed, &_window, [this] {
            scanInside(_field->text());
            _field->clear();
        });
        _window.show();
        _window.activateWindow();
        _field->setFocus();
    }

protected:
    bool ready() override { return _window.isVisible() && _window.isActiveWindow(); }
    QWidget *cartView() override { return _cart->viewport(); }
    bool isHitList(QWidget *widget) override { return widget == _hits->viewport(); }
    void scanInside(const QString &code) override
    {
        const auto found = _byBarcode.constFind(code);
        if (found == _byBarcode.constEnd())
            return;
        _rows.insertRow(0);
        _rows.setData(_rows.index(0), _names.at(*found));
        cartChanged();
    }

private:
    QWidget _window;
    QLineEdit *_field; // the scanner's
    QLineEdit *_search;
    QListView *_hits;
    QListView *_cart;
    QStringList _names;
    QStringListModel _shown; // the names that contain the search
    QStringListModel _rows;
    QHash<QString, int> _byBarcode;
};

int g_products = 0;

void watchProgram()
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { new ProgramWatch(g_products); }, Qt::QueuedConnection);
}

// ------------------------------------------------------------------ parent

// The X server's keyboard, as XTEST fakes it (libX11 and libXtst opened at
// run time).
class Keyboard
{
public:
    Keyboard()
    {
        void *x11 = dlopen("libX11.so.6", RTLD_NOW);
        void *xtst = dlopen("libXtst.so.6", RTLD_NOW);
        if (!x11 || !xtst)
            return;
        open = reinterpret_cast<decltype(open)>(dlsym(x11, "XOpenDisplay"));
        keycode = reinterpret_cast<decltype(keycode)>(dlsym(x11, "XKeysymToKeycode"));
        keysym = reinterpret_cast<decltype(keysym)>(dlsym(x11, "XStringToKeysym"));
        sync = reinterpret_cast<decltype(sync)>(dlsym(x11, "XSync"));
        fake = reinterpret_cast<decltype(fake)>(dlsym(xtst, "XTestFakeKeyEvent"));
        motion = reinterpret_cast<decltype(motion)>(dlsym(xtst, "XTestFakeMotionEvent"));
        button = reinterpret_cast<decltype(button)>(dlsym(xtst, "XTestFakeButtonEvent"));
        if (open && keycode && keysym && sync && fake && motion && button)
            _display = open(nullptr);
    }
    bool ok() const { return _display != nullptr; }
    // A key by its X name ("Return", "F2", "a", "6").
    void press(const char *name)
    {
        const unsigned code = keycode(_display, keysym(name));
        fake(_display, code, 1, 0);
        fake(_display, code, 0, 0);
        sync(_display, 0);
    }
    // The pointer to a point of the screen, and a click of its left button.
    void click(int x, int y)
    {
        motion(_display, -1, x, y, 0);
        sync(_display, 0);
        usleep(50000);
        button(_display, 1, 1, 0);
        button(_display, 1, 0, 0);
        sync(_display, 0);
    }
    void press(QChar c)
    {
        const char name[2] = {char(c.toLatin1()), 0};
        press(c == QLatin1Char(' ') ? "space" : name);
    }

private:
    void *(*open)(const char *) = nullptr;
    unsigned char (*keycode)(void *, unsigned long) = nullptr;
    unsigned long (*keysym)(const char *) = nullptr;
    int (*sync)(void *, int) = nullptr;
    int (*fake)(void *, unsigned, int, unsigned long) = nullptr;
    int (*motion)(void *, int, int, int, unsigned long) = nullptr;
    int (*button)(void *, unsigned, int, unsigned long) = nullptr;
    void *_display = nullptr;
};

void pauseMs(int ms)
{
    usleep(useconds_t(ms) * 1000);
}

struct Report
{
    qint64 atUs = 0, busyUs = 0, longestUs = 0;
    int keys = 0, rows = 0, lists = 0;
};

// The child and what it reported last.
class Child
{
public:
    Child(const QString &mode, const QString &dataDir, int products)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZORVI_BENCH_CHILD"), mode);
        env.insert(QStringLiteral("ZORVI_BENCH_PRODUCTS"), QString::number(products));
        env.insert(QStringLiteral("ZORVI_DATA_DIR"), dataDir);
        env.insert(QStringLiteral("ZORVI_API_SERVER"), QStringLiteral("https://127.0.0.1:9"));
        env.insert(QStringLiteral("ZORVI_REALTIME_HOST"), QStringLiteral("127.0.0.1"));
        env.insert(QStringLiteral("ZORVI_REALTIME_PORT"), QStringLiteral("9"));
        env.insert(QStringLiteral("ZORVI_PROBE_HOST"), QStringLiteral("127.0.0.1"));
        env.insert(QStringLiteral("ZORVI_BROWSER_WARM_UP"), QStringLiteral("0"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
        _process.setProcessEnvironment(env);
        _process.setProcessChannelMode(QProcess::SeparateChannels);
        _process.start(QCoreApplication::applicationFilePath(), {});
    }
    ~Child()
    {
        _process.write("quit\n");
        if (!_process.waitForFinished(10000))
            _process.kill();
        _process.waitForFinished(5000);
    }
    // A loaded machine starts a 1,000,000-product store in minutes.
    bool waitReady() { return waitLine([](const QByteArray &l) { return l == "ready"; }, 900000).has_value(); }
    void send(const QByteArray &command)
    {
        _process.write(command + '\n');
        _process.waitForBytesWritten(1000);
    }
    const Report &last() const { return _last; }
    // The longest turn of the child's loop reported since the mark.
    qint64 longestSinceMark() const { return _longestSinceMark; }
    // The first report that satisfies `done`, within the time.
    std::optional<Report> waitReport(const std::function<bool(const Report &)> &done, int ms = 10000)
    {
        if (done(_last))
            return _last;
        std::optional<Report> found;
        waitLine(
            [&](const QByteArray &) {
                if (done(_last))
                    found = _last;
                return found.has_value();
            },
            ms);
        return found;
    }
    std::optional<qint64> waitStart()
    {
        const auto line = waitLine([](const QByteArray &l) { return l.startsWith("start "); }, 10000);
        if (!line)
            return std::nullopt;
        return line->mid(6).toLongLong();
    }
    // The child's UI thread's time so far, as the start of what the next
    // keys cost; what it spent before is nobody's.
    void mark()
    {
        drain();
        send("mark");
        const auto line = waitLine([](const QByteArray &l) { return l.startsWith("mark "); }, 10000);
        if (line) {
            const QList<QByteArray> f = line->mid(5).split(' ');
            _beforeMark = {f.value(0).toLongLong() - _last.busyUs, std::max(_longestSinceMark, f.value(1).toLongLong())};
            _last.busyUs = f.value(0).toLongLong();
        }
        _longestSinceMark = 0;
    }
    // Where the pane's search box is and whether it has the keyboard.
    struct Pane
    {
        int x = -1, y = -1;
        bool focused = false;
    };
    std::optional<Pane> pane()
    {
        drain();
        send("pane");
        const auto line = waitLine([](const QByteArray &l) { return l.startsWith("pane "); }, 10000);
        if (!line)
            return std::nullopt;
        const QList<QByteArray> f = line->mid(5).split(' ');
        return Pane{f.value(0).toInt(), f.value(1).toInt(), f.value(2).toInt() == 1};
    }
    // What the UI thread spent from the report before the last mark to the
    // mark, and its longest turn then.
    struct Spent
    {
        qint64 busyUs = 0, longestUs = 0;
    };
    Spent beforeMark() const { return _beforeMark; }
    // Reads what came, the pipe included; the reports are taken in.
    void drain()
    {
        do
            (void)waitLine([](const QByteArray &) { return false; }, 0);
        while (_process.waitForReadyRead(0));
    }

private:
    std::optional<QByteArray> waitLine(const std::function<bool(const QByteArray &)> &done, int ms)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            while (_process.canReadLine()) {
                const QByteArray line = _process.readLine().trimmed();
                if (line.startsWith("idle ")) {
                    const QList<QByteArray> f = line.mid(5).split(' ');
                    _last = {f.value(0).toLongLong(), f.value(1).toLongLong(), f.value(2).toLongLong(),
                             f.value(3).toInt(), f.value(4).toInt(), f.value(5).toInt()};
                    _longestSinceMark = std::max(_longestSinceMark, _last.longestUs);
                }
                if (done(line))
                    return line;
            }
            const qint64 left = ms - clock.elapsed();
            if (left <= 0 || _process.state() == QProcess::NotRunning)
                return std::nullopt;
            _process.waitForReadyRead(int(std::min<qint64>(left, 100)));
        }
    }

    QProcess _process;
    Report _last;
    qint64 _longestSinceMark = 0;
    Spent _beforeMark;
};

// The store's size: 100,000 products, or ZORVI_BENCH_COUNTER_PRODUCTS
// (1000000 for the large store).
int storeProducts()
{
    const int n = qEnvironmentVariableIntValue("ZORVI_BENCH_COUNTER_PRODUCTS");
    return n > 0 ? n : kProducts;
}

// ZORVI_BENCH_COUNTER_PINNED=1: every product pinned by the back office.
struct Store
{
    QTemporaryDir dir;
    Store() { till_store::prepareStore(dir.path(), storeProducts(), qEnvironmentVariableIntValue("ZORVI_BENCH_COUNTER_PINNED") > 0); }
};

Store &store()
{
    static Store s;
    return s;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct ScanFigures
{
    double latencyMs = 0;   // Enter to the row shown
    double perKeyUiMs = 0;  // busy time per key of the burst
    double turnMs = 0;      // the longest turn of the loop while the keys came in
};

// ZORVI_BENCH_VERBOSE=1: every burst's and key's figures on the error output.
bool verbose()
{
    static const bool on = qEnvironmentVariableIntValue("ZORVI_BENCH_VERBOSE") > 0;
    return on;
}

// One burst of the scanner: keys 15 ms apart, Enter 15 ms after the last.
std::optional<ScanFigures> scanOnce(Child &child, Keyboard &keyboard, const QString &code)
{
    child.mark();
    const Report before = child.last();
    for (const QChar c : code) {
        keyboard.press(c);
        pauseMs(15);
    }
    // The burst's keys are all in before Enter goes (the report takes well
    // under the scanner's gap).
    const auto keysIn = child.waitReport([&](const Report &r) { return r.keys >= before.keys + code.size(); }, 5000);
    if (!keysIn)
        return std::nullopt;
    const qint64 longest = child.longestSinceMark();
    const qint64 sent = steadyUs();
    keyboard.press("Return");
    const auto shown = child.waitReport([&](const Report &r) { return r.rows > before.rows; }, 10000);
    if (!shown)
        return std::nullopt;
    const ScanFigures f{double(shown->atUs - sent) / 1000, double(keysIn->busyUs - before.busyUs) / 1000 / code.size(),
                        double(longest) / 1000};
    if (verbose())
        std::fprintf(stderr, "scan %s at %.3f-%.3f s: %.1f ms, %.2f ms a key, longest turn %.1f ms\n", qPrintable(code),
                     double(before.atUs) / 1e6, double(shown->atUs) / 1e6, f.latencyMs, f.perKeyUiMs, f.turnMs);
    return f;
}

struct KeyFigures
{
    double latencyMs = 0; // key to the list showing its hits
    double uiMs = 0;      // the UI thread's busy time for it
    double longestMs = 0; // its longest busy stretch
};

std::optional<KeyFigures> searchKey(Child &child, Keyboard &keyboard, QChar c)
{
    child.mark();
    const Report before = child.last();
    const qint64 sent = steadyUs();
    keyboard.press(c);
    // The floor's scan of 1,000,000 names on its UI thread takes seconds on a loaded machine.
    const auto shown = child.waitReport([&](const Report &r) { return r.lists > before.lists; }, 60000);
    if (!shown)
        return std::nullopt;
    // What the key still costs after the list is drawn belongs to it too.
    pauseMs(150);
    child.drain();
    const KeyFigures f{double(shown->atUs - sent) / 1000, double(child.last().busyUs - before.busyUs) / 1000,
                       double(child.longestSinceMark()) / 1000};
    if (verbose())
        std::fprintf(stderr, "key %s at %.3f s: shown %.1f ms, UI %.2f ms, longest turn %.1f ms\n", qPrintable(QString(c)),
                     double(sent) / 1e6, f.latencyMs, f.uiMs, f.longestMs);
    return f;
}

void counterKeys(benchmark::State &state, const char *mode)
{
    const bool program = std::strcmp(mode, "program") == 0;
    Keyboard keyboard;
    if (!keyboard.ok()) {
        state.SkipWithError("no X server with XTEST (run under tools/with_xvfb.sh)");
        return;
    }
    const QString dir = store().dir.path();
    for (auto _ : state) {
        Child child(QString::fromLatin1(mode), dir, storeProducts());
        if (!child.waitReady()) {
            state.SkipWithError("the child did not become ready");
            return;
        }
        // What the window still does once it is shown and the catalogue is
        // in, when a cashier's first keys may come.
        child.drain();
        child.mark();
        const qint64 readyAt = steadyUs();
        pauseMs(500);
        child.mark();
        if (verbose())
            std::fprintf(stderr, "after ready %.3f-%.3f s\n", double(readyAt) / 1e6, double(steadyUs()) / 1e6);
        state.counters["after_ready_ui_ms"] = double(child.beforeMark().busyUs) / 1000;
        state.counters["after_ready_turn_max_ms"] = double(child.beforeMark().longestUs) / 1000;
        // The fresh process's first scan, then scans of products new to the
        // cart and of ones in it, with the keyboard on the home screen.
        // A burst this process sent more than 100 ms apart (it waited for a
        // core) is typing, not a scan: it is counted as lost and left out.
        std::vector<double> latency, perKey, keyTurn;
        double first = 0;
        int lost = 0;
        for (int i = 0; i < 12; ++i) {
            const auto f = scanOnce(child, keyboard, barcodeOf(1000 + (i % 6) * 7919));
            pauseMs(200);
            if (!f) {
                ++lost;
                keyboard.press("Escape");
                pauseMs(300);
                continue;
            }
            if (i == 0)
                first = f->latencyMs;
            else
                latency.push_back(f->latencyMs);
            perKey.push_back(f->perKeyUiMs);
            keyTurn.push_back(f->turnMs);
        }
        if (perKey.empty()) {
            state.SkipWithError("no scan was shown");
            return;
        }
        state.counters["scans_lost"] = lost;
        state.counters["scan_first_ms"] = first;
        state.counters["scan_ms"] = median(latency);
        state.counters["scan_key_ui_ms"] = median(perKey);
        state.counters["scan_key_ui_max_ms"] = *std::max_element(perKey.begin(), perKey.end());
        state.counters["scan_key_turn_max_ms"] = *std::max_element(keyTurn.begin(), keyTurn.end());

        // The program's own scan to the same repaint.
        std::vector<double> internal;
        for (int i = 0; i < 8; ++i) {
            child.drain();
            const Report before = child.last();
            child.send("internal " + barcodeOf(2000 + i * 3).toLatin1());
            const auto start = child.waitStart();
            const auto shown = child.waitReport([&](const Report &r) { return r.rows > before.rows; });
            if (start && shown)
                internal.push_back(double(shown->atUs - *start) / 1000);
            pauseMs(150);
        }
        state.counters["internal_scan_ms"] = median(internal);

        // The product list open (F2): scans with the keyboard in its search
        // box, then search keys at a person's pace.
        if (!program) {
            keyboard.press("Tab");
            pauseMs(300);
        }
        if (program) {
            keyboard.press("F2");
            pauseMs(800);
            std::vector<double> inList, inListKey, inListTurn;
            for (int i = 0; i < 6; ++i) {
                const auto f = scanOnce(child, keyboard, barcodeOf(3000 + i * 11));
                if (f) {
                    inList.push_back(f->latencyMs);
                    inListKey.push_back(f->perKeyUiMs);
                    inListTurn.push_back(f->turnMs);
                }
                pauseMs(200);
            }
            state.counters["scan_in_list_ms"] = median(inList);
            state.counters["scan_in_list_key_ui_ms"] = median(inListKey);
            if (!inListKey.empty()) {
                state.counters["scan_in_list_key_ui_max_ms"] = *std::max_element(inListKey.begin(), inListKey.end());
                state.counters["scan_in_list_turn_max_ms"] = *std::max_element(inListTurn.begin(), inListTurn.end());
            }
        }
        const auto typeWords = [&](const char *prefix) {
            std::vector<double> keyLatency, keyUi, keyLongest;
            for (const QString &word : {QStringLiteral("product 12"), QStringLiteral("628"), QStringLiteral("p")}) {
                for (const QChar c : word) {
                    const auto f = searchKey(child, keyboard, c);
                    if (!f)
                        return false;
                    keyLatency.push_back(f->latencyMs);
                    keyUi.push_back(f->uiMs);
                    keyLongest.push_back(f->longestMs);
                }
                // The word is removed as a person removes it.
                for (int i = 0; i < word.size(); ++i) {
                    keyboard.press("BackSpace");
                    pauseMs(120);
                }
                pauseMs(300);
            }
            const std::string p(prefix);
            state.counters[p + "_ms"] = median(keyLatency);
            state.counters[p + "_max_ms"] = *std::max_element(keyLatency.begin(), keyLatency.end());
            state.counters[p + "_ui_ms"] = median(keyUi);
            state.counters[p + "_ui_max_ms"] = *std::max_element(keyUi.begin(), keyUi.end());
            state.counters[p + "_turn_max_ms"] = *std::max_element(keyLongest.begin(), keyLongest.end());
            return true;
        };
        if (!typeWords("search_key")) {
            state.SkipWithError("a search key's hits were not shown");
            return;
        }
        // The products pane's search box, clicked as a person clicks it
        // once the product list is closed; the floor has one list only.
        if (program) {
            keyboard.press("Escape");
            pauseMs(300);
            std::optional<Child::Pane> box = child.pane();
            for (int i = 0; box && !box->focused && i < 3; ++i) {
                keyboard.click(box->x, box->y);
                pauseMs(400);
                box = child.pane();
            }
            if (!box || !box->focused) {
                state.SkipWithError("the products pane's search box did not take the keyboard");
                return;
            }
            if (!typeWords("pane_key")) {
                state.SkipWithError("a pane search key's hits were not shown");
                return;
            }
        }
        state.SetIterationTime(1);
    }
}

void BM_CounterKeys_Program(benchmark::State &state) { counterKeys(state, "program"); }
void BM_CounterKeys_Floor(benchmark::State &state) { counterKeys(state, "floor"); }
BENCHMARK(BM_CounterKeys_Program)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CounterKeys_Floor)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The product list's ranking of one keystroke over 1,000,000 products (on
// the search worker: the window waits for none of it); the floor is the
// containment test alone (no similarity, no ordering) over the same texts.
struct Million
{
    ProductSearch::KeyList keys;
    Million()
    {
        keys.reserve(1000000, 1000000 * 40);
        for (int i = 0; i < 1000000; ++i)
            keys.append(QStringLiteral("منتج رقم %1").arg(i), QStringLiteral("product %1").arg(i), barcodeOf(i));
    }
};

Million &million()
{
    static Million m;
    return m;
}

const QString kQueries[] = {QStringLiteral("6"), QStringLiteral("p"), QStringLiteral("منتج"),
                            QStringLiteral("product 4711")};

void BM_Ranking_1M(benchmark::State &state)
{
    const QString query = kQueries[state.range(0)];
    const ProductSearch::KeyList &keys = million().keys;
    for (auto _ : state)
        benchmark::DoNotOptimize(ProductSearch::rank(keys, query, 30));
}

void BM_ContainsOnly_1M(benchmark::State &state)
{
    const QString query = kQueries[state.range(0)];
    const ProductSearch::KeyList &keys = million().keys;
    for (auto _ : state) {
        qsizetype hits = 0;
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const ProductSearch::KeyView k = keys[i];
            hits += k.arName.contains(query) || k.enName.contains(query) || k.barcode.contains(query);
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_Ranking_1M)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContainsOnly_1M)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    const QByteArray mode = qgetenv("ZORVI_BENCH_CHILD");
    if (mode == "program") {
        g_products = qEnvironmentVariableIntValue("ZORVI_BENCH_PRODUCTS");
        // The customer display the program may open runs this program too.
        if (argc < 2 || std::strcmp(argv[1], "multi_window") != 0)
            qAddPreRoutine(watchProgram);
        return appMain(argc, argv);
    }
    if (mode == "floor") {
        QApplication app(argc, argv);
        new FloorWatch(qEnvironmentVariableIntValue("ZORVI_BENCH_PRODUCTS"));
        return app.exec();
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
