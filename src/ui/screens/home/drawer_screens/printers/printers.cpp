/*
 * Builds a list view with one painted row per printer, and turns taps and the Enter key into calls
 * on the cubit. Taps arrive from the delegate's callback and keys from an event filter; both go
 * through tapRow(), where the mode decides between the row actions and the onPrintRow callback.
 * The model is reloaded before build() runs, because build() takes the row count, the current row
 * and the choice between list and empty message from it. The cubit is optional and held weakly, so
 * the actions test it before use.
 */
#include "ui/screens/home/drawer_screens/printers/printers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <QTimer>
#include <QVBoxLayout>

#include "core/cubit/home/invoice/printers/printers_cubit.h"
#include "core/repository/printers_repo.h"
#include "base/log.h"
#include "core/repository/local_store.h"
#include "ui/resources/app_theme.h"
#include "ui/screens/home/drawer_screens/printers/printer_list_model.h"
#include "ui/screens/home/drawer_screens/printers/printer_row_delegate.h"
#include "ui/widgets/app_text.h"

Printers::Printers(PrintersCubit *printers, LocalStore &store, bool openBox, PrintRequest request, QWidget *parent)
    : BuildableWidget(parent), _printers(printers), _store(store), _openBox(openBox), _request(std::move(request))
{
    setObjectName(QStringLiteral("printersList"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _model = new PrinterListModel(printers, this);
    _view = new QListView(this);
    _view->setObjectName(QStringLiteral("printerRows"));
    _view->setModel(_model);
    _view->setFrameShape(QFrame::NoFrame);
    _view->setSelectionMode(QAbstractItemView::NoSelection);
    // The view may measure one row and reuse that size for the rest, so the delegate has to give
    // all rows the same size.
    _view->setUniformItemSizes(true);
    _view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *delegate = new PrinterRowDelegate(_view);
    // The area travels as an int, which lets the header declare tapRow() without including the
    // delegate; tapRow() casts it back.
    delegate->onTap = [this](int row, PrinterRowDelegate::Area area) { tapRow(row, int(area)); };
    _view->setItemDelegate(delegate);
    _view->installEventFilter(this);
    _empty = new AppText(AppTextOptions{.translation = QStringLiteral("thereAreNoPrinters"), .textAlign = Qt::AlignCenter}, this);
    column->addWidget(_view, 1);
    column->addWidget(_empty, 1);
    if (printers)
        QObject::connect(printers, &Cubit::stateChanged, this, [this] {
            _model->reload();
            build();
        });
    build();
}

// The width comes from the delegate, measured with an invalid index, so it does not depend on a
// particular printer. initFrom() does not fill in the item font, hence the two lines that set it
// and its metrics. With a row of 300, no frame and a scroll bar of 16, the width is 316, so a
// vertical scroll bar does not cover the row's end.
QSize Printers::sizeHint() const
{
    QStyleOptionViewItem option;
    option.initFrom(_view);
    option.font = _view->font();
    option.fontMetrics = QFontMetrics(option.font);
    const int row = _view->itemDelegate()->sizeHint(option, {}).width();
    const int frame = 2 * _view->frameWidth() + _view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, _view);
    return {row + frame, BuildableWidget::sizeHint().height()};
}

QSize Printers::minimumSizeHint() const { return {sizeHint().width(), BuildableWidget::minimumSizeHint().height()}; }

// Outside management mode the area is ignored and the whole row counts as one target. In
// management mode a tap on the kind or between the parts does nothing.
void Printers::tapRow(int row, int area)
{
    if (!_openBox) {
        if (onPrintRow)
            onPrintRow(row);
        return;
    }
    switch (PrinterRowDelegate::Area(area)) {
    case PrinterRowDelegate::Area::name: tapName(row); break;
    case PrinterRowDelegate::Area::test: tapTest(row); break;
    case PrinterRowDelegate::Area::remove: tapDelete(row); break;
    case PrinterRowDelegate::Area::kind:
    case PrinterRowDelegate::Area::none: break;
    }
}

// Returning true swallows the key, so the view does not handle Enter a second time. Without a
// current row the event goes on as usual.
bool Printers::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _view && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && _view->currentIndex().isValid()) {
            tapRow(_view->currentIndex().row(), int(PrinterRowDelegate::Area::name));
            return true;
        }
    }
    return BuildableWidget::eventFilter(watched, event);
}

void Printers::build()
{
    const bool none = _model->rowCount() == 0;
    // The keyboard starts on the first row: arrows move, Enter chooses.
    if (!none && !_view->currentIndex().isValid())
        _view->setCurrentIndex(_model->index(0, 0));
    // Focus is left alone while a line edit has it, so a state change during typing does not pull
    // the cursor out of the field. The call from the constructor takes no focus, since the widget
    // is not visible yet.
    if (!none && isVisible() && !_view->hasFocus() && (!QApplication::focusWidget() || !QApplication::focusWidget()->inherits("QLineEdit")))
        _view->setFocus(Qt::OtherFocusReason);
    _view->setVisible(!none);
    _empty->setVisible(none);
    if (auto *delegate = qobject_cast<PrinterRowDelegate *>(_view->itemDelegate())) {
        delegate->highlight = themeOf(this).highlightColor;
        delegate->text = themeOf(this).primaryColorDark;
        delegate->testLabel = AppText::translate(this, QStringLiteral("test_print"));
        delegate->deleteLabel = AppText::translate(this, QStringLiteral("delete"));
    }
    _view->viewport()->update();
}

// The flag is set before the timer fires, so hiding and showing the same widget again starts no
// second scan. The zero timer lets the show event finish first, and the cubit is tested again
// because it may be gone by then.
void Printers::showEvent(QShowEvent *event)
{
    BuildableWidget::showEvent(event);
    if (_scanned || !_printers)
        return;
    _scanned = true;
    // Every opening of the list rescans.
    QTimer::singleShot(0, this, [this] {
        if (_printers)
            _printers->onStartScan();
    });
}

// Without a cubit or outside management mode the future is already finished, so a caller can wait
// on it in either case.
QFuture<void> Printers::tapName(int row)
{
    if (_printers && _openBox)
        return _printers->connect(_model->printerAt(row));
    return QtFuture::makeReadyFuture();
}

QFuture<void> Printers::tapTest(int row)
{
    if (_printers && _openBox)
        return _printers->testPrint(_model->printerAt(row));
    return QtFuture::makeReadyFuture();
}

// Works for network printers alone; other kinds and a null printer are left as they are. The
// printer leaves the cubit's list first, then the stored entries, and the model reloads last so
// that it reads the shortened list. An exception from the store is logged and the list is still
// redrawn.
void Printers::tapDelete(int row)
{
    const POSPrinterPtr printer = _model->printerAt(row);
    if (!_printers || !printer || printer->kind() != POSPrinter::Kind::network)
        return;
    _printers->networkPrinters().removeAll(printer);
    try {
        PrintersRepo(_store).removeNetworkPrinter(printer->address.value_or(QString()));
    } catch (const std::exception &e) {
        qCWarning(lcPrinting) << "manual printers unreadable:" << e.what();
    }
    _model->reload();
    build();
}
