/*
 * Puts the home screen's top row together and keeps its changing parts in step with the shared
 * cubits. The constructor finds the cubits, creates the widgets, connects the signals and only
 * then calls build(), which renews sizes, names and the flag and asks for the queue to be read.
 * The count is not written where it is asked for: refreshQueueCount() goes to the queue cubit, and
 * the label changes when that cubit reports QueueRead. The catalogue line follows its own cubit in
 * the same way. Uploads end asynchronously, so their handler checks that the bar still exists.
 */
#include "ui/screens/home/app_bar/my_app_bar.h"
#include "ui/helper/invoice_feedback_for.h"
#include "ui/screens/home/refused_invoices/refused_invoices_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

#include "core/cubit/home/drawer/drawer_cubit.h"
#include "core/cubit/home/products/products_cubit.h"
#include "core/cubit/home/queue/offline_queue_cubit.h"
#include "core/cubit/language/language_cubit.h"
#include "core/cubit/network/network_cubit.h"
#include "core/cubit/theme/theme_cubit.h"
#include "core/session/session.h"
#include "ui/helper/app_toast.h"
#include "ui/helper/bloc_provider.h"
#include "ui/resources/app_images.h"
#include "ui/resources/app_theme.h"
#include "ui/resources/size_extension.h"
#include "ui/screens/home/app_bar/app_bar_action.h"
#include "ui/screens/home/app_bar/app_bar_icon.h"
#include "ui/screens/home/app_bar/drawer_icon.h"
#include "ui/screens/home/app_bar/profile_popup.h"
#include "ui/screens/home/app_bar/user_icon.h"
#include "ui/widgets/app_image.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/app_dialogs.h"
#include "base/future_anchor.h"

namespace {
// Shows the language in use, not the one a tap switches to; any value but "en" gets the ksa flag.
QString flagAsset(const Session &session)
{
    return session.language == QStringLiteral("en") ? QStringLiteral("assets/images/uk.svg")
                                                                 : QStringLiteral("assets/images/ksa.svg");
}
} // namespace

MyAppBar::MyAppBar(Session &session, QWidget *parent) : BuildableWidget(parent), _session(session)
{
    setObjectName(QStringLiteral("myAppBar"));
    // Looked up before the logo and the chips are made, since they take the drawer cubit on
    // creation.
    _drawer = BlocProvider::of<DrawerCubit>(parent);
    _queue = BlocProvider::of<OfflineQueueCubit>(parent);

    auto *row = new QHBoxLayout(this);
    row->setSpacing(0);
    // The bar's own margins (build) are all the room around the chips: the
    // style's layout margins would take the height their words need.
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(SizeExtensionBox::widthBox(10, this));
    row->addWidget(new DrawerIcon(this));
    row->addWidget(SizeExtensionBox::widthBox(5, this));
    // As high as the bar allows: the name in the logo must be readable.
    auto *logo = new AppImage(AppImageOptions{.imagePath = AppImages::splashAnimated(_session.language),
                                              .width = 74,
                                              .height = 26,
                                              .boxFit = BoxFit::ScaleDown,
                                              .onTap =
                                                  [drawer = _drawer] {
                                                      // The captured copy is a QPointer, so it turns null
                                                      // if the cubit is destroyed before the logo.
                                                      if (drawer)
                                                          drawer->changeScreen(DrawerCubit::homeBodyScreen, 0);
                                                  }},
                              this);
    logo->setObjectName(QStringLiteral("appBarLogo"));
    row->addWidget(logo);
    row->addWidget(SizeExtensionBox::widthBox(15, this));
    // The loop index is both the chip's meaning and its place in _actions, so action(2) gives the
    // chip for today's sales.
    for (int i = 0; i < 4; ++i) {
        auto *chip = new AppBarAction(_session, i, _drawer, this);
        _actions << chip;
        row->addWidget(chip);
        row->addWidget(SizeExtensionBox::widthBox(5, this));
    }
    row->addStretch(1);
    _catalogueStatus = new AppText(AppTextOptions{.size = Length::sp(7), .textAlign = Qt::AlignCenter}, this);
    _catalogueStatus->setObjectName(QStringLiteral("catalogueStatus"));
    row->addWidget(_catalogueStatus);
    row->addWidget(SizeExtensionBox::widthBox(8, this));

    addLanguageAndTheme(row);
    addSyncButton(row);

    _user = new UserIcon(_session, this);
    _profile = new ProfilePopup(_session, _user, this);
    _profile->setObjectName(QStringLiteral("profilePopup"));
    row->addWidget(_profile);
    row->addWidget(SizeExtensionBox::widthBox(10, this));

    // The count is the queue holder's (read again after every recorded
    // sale); the network's changes read it again too (connected once the
    // bar hangs in the window).
    if (_queue)
        connect(_queue, &OfflineQueueCubit::stateChanged, this, [this](const QString &state) {
            if (state == QStringLiteral("QueueRead"))
                showQueueCount();
        });
    _products = BlocProvider::of<ProductsCubit>(parent);
    if (_products)
        connect(_products, &ProductsCubit::stateChanged, this, [this](const QString &state) {
            if (state == QStringLiteral("CatalogueStatus"))
                showCatalogueStatus();
        });
    showCatalogueStatus();
    // Last, because build() uses the flag, theme, sync and count widgets, and its queue refresh
    // needs the connection above to reach the label.
    build();
}

// The language flag and the theme switch, with the icon after them.
void MyAppBar::addLanguageAndTheme(QHBoxLayout *row)
{
    _flag = new AppBarIcon(flagAsset(_session), 4, 12, [this] {
        if (auto *language = BlocProvider::of<LanguageCubit>(this))
            language->changeLanguage();
    }, this);
    _flag->setObjectName(QStringLiteral("languageFlag"));
    row->addWidget(_flag);
    row->addWidget(SizeExtensionBox::widthBox(5, this));
    // A one-character string is taken as a code point, so this shows assets/icons/pos/e823.svg;
    // the flag's longer string is taken as a path and shown without a painted box.
    auto *themeIcon = new AppBarIcon(QString(QChar(0xE823)), 3, 15, [this] {
        if (auto *theme = BlocProvider::of<ThemeCubit>(this))
            theme->toggleTheme();
    }, this);
    themeIcon->setObjectName(QStringLiteral("themeToggle"));
    _theme = themeIcon;
    row->addWidget(themeIcon);
    row->addWidget(SizeExtensionBox::widthBox(3, this));
    // Without an action the chip ignores the click and lets it pass to the bar.
    row->addWidget(new AppBarIcon(QString(QChar(0xE810)), 1, 15, {}, this));
    row->addWidget(SizeExtensionBox::widthBox(3, this));
}

// The upload button with the number of queued sales over it.
void MyAppBar::addSyncButton(QHBoxLayout *row)
{
    auto *syncBox = new QWidget(this);
    auto *stack = new QGridLayout(syncBox);
    stack->setContentsMargins(0, 0, 0, 0);
    _sync = new AppBarIcon(QString(QChar(0xE81E)), 2, 15, [this] { syncInvoices(); }, syncBox);
    _sync->setObjectName(QStringLiteral("syncButton"));
    _count = new QLabel(syncBox);
    _count->setObjectName(QStringLiteral("queueCount"));
    _count->setAlignment(Qt::AlignCenter);
    // The count lies over the icon in the same grid cell; without this, a click on it would go to
    // the box around both and never reach the button.
    _count->setAttribute(Qt::WA_TransparentForMouseEvents);
    stack->addWidget(_sync, 0, 0);
    stack->addWidget(_count, 0, 0, Qt::AlignCenter);
    _syncBox = syncBox;
    row->addWidget(syncBox);
    row->addWidget(SizeExtensionBox::widthBox(10, this));
}

void MyAppBar::showCatalogueStatus()
{
    using Status = ProductsCubit::CatalogueStatus;
    // Without a products cubit the status counts as Stored, which has no key, so the line is
    // hidden.
    const Status status = _products ? _products->catalogueStatus() : Status::Stored;
    QString key;
    switch (status) {
    case Status::Offline: key = QStringLiteral("workingOffline"); break;
    case Status::Updating: key = QStringLiteral("catalogueUpdating"); break;
    case Status::Updated: key = QStringLiteral("catalogueUpdated"); break;
    case Status::Stored: break;
    }
    _catalogueStatus->setTranslation(key);
    _catalogueStatus->setVisible(!key.isEmpty());
    if (status == Status::Updated) {
        // Said for a moment, then the bar is quiet again.
        QPointer<MyAppBar> self(this);
        // The status is checked again after 8 seconds: if Updated gave way to Updating at second
        // 5, the line then showing is left alone.
        QTimer::singleShot(8000, this, [self] {
            if (self && self->_products && self->_products->catalogueStatus() == ProductsCubit::CatalogueStatus::Updated)
                self->_catalogueStatus->hide();
        });
    }
}

void MyAppBar::showEvent(QShowEvent *event)
{
    BuildableWidget::showEvent(event);
    // A widget can be shown many times; the guard keeps the signal from being connected twice, and
    // a search that found nothing is tried again on the next show.
    if (!_network) {
        _network = BlocProvider::of<NetworkCubit>(this);
        if (_network)
            connect(_network, &NetworkCubit::stateChanged, this, [this] { refreshQueueCount(); });
    }
}

AppBarAction *MyAppBar::action(int index) const
{
    return index >= 0 && index < _actions.size() ? _actions.at(index) : nullptr;
}

void MyAppBar::refreshQueueCount()
{
    if (_queue)
        _queue->refresh();
}

int MyAppBar::queueCount() const
{
    if (!_queue)
        return 0;
    // No holder counts as nothing queued, but an unreadable queue gives -1, so callers must test
    // for a negative value before using the number.
    return _queue->readable() ? int(_queue->waiting().size()) : -1;
}

void MyAppBar::showQueueCount()
{
    // Never 0 for a queue that cannot be read: sales may be waiting in it.
    _count->setText(_queue ? _queue->countText() : QStringLiteral("0"));
}

void MyAppBar::syncInvoices()
{
    if (!_queue)
        return;
    // The bar may be gone before the upload ends: OwnerGone then ends the handler quietly, and the
    // QPointer is tested before the bar is used for a dialog.
    QPointer<MyAppBar> self(this);
    _queue->sync(invoiceFeedbackFor(this)).then(futureAnchor(), whileAlive(this, [self](QFuture<bool> done) {
        bool refused = false;
        try {
            // result() rethrows what the upload threw, so it must stay inside the try; after an
            // error the refused list is not opened.
            refused = done.result();
        } catch (const OwnerGone &) {
            return;
        } catch (const std::exception &e) {
            if (self)
                AppDialogs::showErrorDialog(self, ErrorDialogOptions{.error = QString::fromUtf8(e.what())});
            return;
        }
        // Newly refused sales are put in front of the cashier with the back
        // office's reasons, not left to a notice that fades.
        if (self && refused)
            showRefusedInvoices(self, self->_session);
    }));
}

void MyAppBar::build()
{
    const int side = Length::w(5).rounded();
    setContentsMargins(side, 0, side, Length::h(5).rounded());
    // With lengths scaled one to one the bar is 32 high and its bottom margin 5, leaving 27 for
    // the chips and the painted card.
    setFixedHeight(Length::h(32).rounded());
    // setIcon() returns at once for an unchanged path, so this call makes the picture anew only
    // after a language change.
    _flag->setIcon(flagAsset(_session));
    // The picture-only buttons say what they do (tool tip and screen readers), in the language of the moment.
    const auto name = [this](QWidget *w, const QString &key) {
        const QString text = AppText::translate(this, key);
        w->setToolTip(text);
        w->setAccessibleName(text);
    };
    name(_flag, QStringLiteral("switchLanguage"));
    name(_theme, QStringLiteral("switchTheme"));
    name(_syncBox, QStringLiteral("uploadInvoices"));
    QFont font = _count->font();
    // Never under 7 pixels: where sp(5) rounds to 4, the count is still drawn at 7.
    font.setPixelSize(std::max(7, Length::sp(5).rounded()));
    font.setBold(true);
    _count->setFont(font);
    QPalette p = _count->palette();
    p.setColor(QPalette::WindowText, QColor(0xE5, 0x39, 0x35));
    _count->setPalette(p);
    refreshQueueCount();
    update();
}

void MyAppBar::paintEvent(QPaintEvent *)
{
    // The card colour with the two bottom corners rounded.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(contentsMargins().left(), 0, -contentsMargins().right(),
                                               -contentsMargins().bottom());
    QPainterPath path;
    const double r = 10;
    path.moveTo(box.topLeft());
    path.lineTo(box.topRight());
    path.lineTo(box.right(), box.bottom() - r);
    // The square corner is the control point of the curve. For a bar of 100 by 32 with side and
    // bottom margins of 5, the box ends at x 95 and y 27; the right edge stops at y 17 and the
    // curve lands at x 85 on the bottom edge.
    path.quadTo(box.bottomRight(), QPointF(box.right() - r, box.bottom()));
    path.lineTo(box.left() + r, box.bottom());
    path.quadTo(box.bottomLeft(), QPointF(box.left(), box.bottom() - r));
    path.closeSubpath();
    painter.fillPath(path, themeOf(this).cardColor);
}
