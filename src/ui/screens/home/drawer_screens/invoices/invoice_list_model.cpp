/*
 * Serves invoices to a table view in pages, in a credit and a non-credit form that differ in some
 * columns. _rows holds the invoices as given, _shown the order and choice of rows to display, and
 * _laidOut how many of those the view has been told about. setRows and search rebuild _shown and
 * go back to the first page; fetchMore then raises _laidOut as the view asks for more. Row numbers
 * from the view are positions in the shown list, so they must go through rowAt and isWaiting and
 * never index _rows directly.
 */
#include "ui/screens/home/drawer_screens/invoices/invoice_list_model.h"

#include <QIcon>
#include <QPainter>

#include "core/helpers/app_name.h"
#include "core/session/session.h"
#include "core/helpers/invoice_search.h"
#include "core/pricing/money.h"
#include "ui/helper/tinted_icon.h"
#include "ui/helper/app_date_formatter.h"
#include "core/utils/app_localizations.h"
#include "ui/resources/app_colors.h"
#include "base/app_settings.h"
#include "ui/screens/home/app_bar/app_bar_icon.h"

InvoiceListModel::InvoiceListModel(const Session &session, bool credit, QObject *parent)
    : QAbstractTableModel(parent), _session(session), _credit(credit)
{
}

// Replaces the list and drops an earlier search. The whole change sits inside a model reset
// because no old row number stays valid.
void InvoiceListModel::setRows(const QList<CreditInvoice> &rows, qsizetype waiting)
{
    beginResetModel();
    _rows = rows;
    // Kept between 0 and the number of rows: 5 waiting with 3 rows becomes 3.
    _waiting = std::clamp<qsizetype>(waiting, 0, rows.size());
    _shown.clear();
    // With no search, position i shows row i.
    for (qsizetype i = 0; i < _rows.size(); ++i)
        _shown.append(i);
    _laidOut = int(std::min<qsizetype>(pageSize, _shown.size()));
    endResetModel();
}

// Ranks all of _rows and not the current result, so a second query isn't narrowed by the first.
// The result is a list of row indexes, which leaves _rows and its order untouched.
void InvoiceListModel::search(const QString &query)
{
    beginResetModel();
    _shown = InvoiceSearch::rank(_rows, query);
    _laidOut = int(std::min<qsizetype>(pageSize, _shown.size()));
    endResetModel();
}

// An invoice without a payment status counts as payable, because an empty optional is unequal to
// 1. Rows still waiting for upload have no pay action, whatever their status.
bool InvoiceListModel::hasPayAction(int position) const
{
    return !isWaiting(position) && rowAt(position).paymentStatus != std::optional<qint64>(1);
}

int InvoiceListModel::rowCount(const QModelIndex &parent) const
{
    // Counts only the rows laid out so far, not all the matches. A valid parent has no children,
    // as the table is flat.
    return parent.isValid() ? 0 : _laidOut;
}

int InvoiceListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

bool InvoiceListModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && _laidOut < _shown.size();
}

// Adds the next page or what is left of it. With a page of 50 and 120 matches, _laidOut goes from
// 50 to 100 and then to 120.
void InvoiceListModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    const int more = int(std::min<qsizetype>(_laidOut + pageSize, _shown.size()));
    // The last row is inclusive, hence the minus one. The check above guarantees at least one new
    // row, so the range is never empty, and the rows are announced before _laidOut grows.
    beginInsertRows({}, _laidOut, more - 1);
    _laidOut = more;
    endInsertRows();
}

QString InvoiceListModel::statusText(std::optional<qint64> status, const QString &language)
{
    // A missing status becomes -1 and falls to the default, as does any number without a case,
    // such as 2; both show a dash.
    switch (status.value_or(-1)) {
    case 0:
        return AppName::translate(QStringLiteral("غير مدفوع"), QStringLiteral("Not Paid"), language);
    case 1:
        return AppName::translate(QStringLiteral("مدفوع"), QStringLiteral("Paid"), language);
    case 3:
        return AppName::translate(QStringLiteral("دفع جزئي"), QStringLiteral("Partial Payment"), language);
    default:
        return QStringLiteral("-");
    }
}

QString InvoiceListModel::received(const CreditInvoice &row)
{
    // What was paid so far: the total less what is left; nothing on an unpaid one.
    if (row.paymentStatus == std::optional<qint64>(0))
        return Money::text2(0);
    // Without both amounts the difference can't be formed. A paid invoice with a known total then
    // counts as received in full; anything else leaves the cell empty.
    if (!row.total || !row.wantedAmount)
        return row.total && row.paymentStatus == std::optional<qint64>(1) ? Money::text2(row.total->value()) : QString();
    // Subtracts in whole hundredths to avoid floating-point remainders: 115.00 less 40.50 is 11500
    // - 4050 = 7450, shown as 74.50. If more is left than the total, the result is held at 0.
    const qint64 paid = Money::halalas(row.total->value()) - Money::halalas(row.wantedAmount->value());
    return Money::text2(double(std::max<qint64>(0, paid)) / 100.0);
}

// Gives the text by payment data alone; data() puts the waiting state on top. A missing value
// gives an empty string and not a zero.
QString InvoiceListModel::cellText(const CreditInvoice &row, int column) const
{
    const auto money = [](const std::optional<JsonNumber> &n) { return n ? Money::text2(n->value()) : QString(); };
    switch (column) {
    case InvoiceNo:
        return row.invoiceNo.value_or(QString());
    case Customer:
        return row.arCustomerName || row.enCustomerName ? AppName::translate(row.arCustomerName, row.enCustomerName, _session.language)
                                                       : QString();
    case Amount:
        // The same column holds the sum received so far in the credit list and the full total in
        // the other.
        return _credit ? received(row) : money(row.fullTotal);
    case Remaining:
        return _credit ? money(row.wantedAmount) : QString();
    case Date:
        return AppDateFormatter::getDate(row.invoiceDate);
    case MethodOrEmployee:
        if (_credit)
            return row.empName.value_or(QString());
        // The method's name wins; only if it is missing or empty does the first advanced payment
        // supply one.
        if (row.methodName && !row.methodName->isEmpty())
            return *row.methodName;
        if (row.advancedPayment && !row.advancedPayment->isEmpty())
            return AppName::translate(row.advancedPayment->first().arName, row.advancedPayment->first().enName,
                                      _session.language);
        return QString();
    case Status:
        return statusText(row.paymentStatus, _session.language);
    case Pay:
        return row.paymentStatus != std::optional<qint64>(1) ? LocaleEx::tr(QStringLiteral("pay")) : QString();
    default:
        return QString();
    }
}

// Answers for one cell by role. Rows past _laidOut give an empty variant, as the view hasn't been
// told of them.
QVariant InvoiceListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _laidOut)
        return {};
    const CreditInvoice &row = rowAt(index.row());
    const int column = index.column();
    const bool waiting = isWaiting(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // A waiting row shows its upload state in place of the payment status and has no pay text,
        // which agrees with hasPayAction.
        if (waiting && column == Status)
            return LocaleEx::tr(QStringLiteral("waitingUpload"));
        if (waiting && column == Pay)
            return QString();
        return cellText(row, column);
    case Qt::TextAlignmentRole:
        // Leading and not left, so the number follows the layout direction and sits on the right
        // in a right-to-left layout.
        return column == InvoiceNo ? int(Qt::AlignLeading | Qt::AlignVCenter) : int(Qt::AlignCenter);
    case Qt::DecorationRole:
        if (column == Pdf) {
            // The icon is made at the first request and then shared by every row and every model
            // of this class, so painting doesn't load and tint it again.
            static const QIcon pdf = tintedIcon(AppSettings::assetPath(AppBarIcon::iconAsset(0xE80B)), AppColors::primaryColorAccentLight());
            return pdf;
        }
        if (column == Print) {
            static const QIcon print = tintedIcon(AppSettings::assetPath(AppBarIcon::iconAsset(0xE80A)), AppColors::primaryColorAccentLight());
            return print;
        }
        return {};
    // The colour behind a cell; an empty variant means none. The method gets one only in the
    // non-credit list and only when there is a text to put on it.
    case BadgeRole:
        if (column == MethodOrEmployee && !_credit && !cellText(row, column).isEmpty())
            return AppColors::primaryColorLight();
        // Tested before the payment status, so a waiting row is yellow even when its invoice is
        // paid, in line with its text.
        if (column == Status && waiting)
            return AppColors::deepYellow();
        if (column == Pay && waiting)
            return {};
        if (column == Status) {
            switch (row.paymentStatus.value_or(-1)) {
            case 0:
                return AppColors::red();
            case 1:
                return AppColors::greenLight();
            case 3:
                return AppColors::deepYellow();
            default:
                return AppColors::grey();
            }
        }
        // The same condition as for the pay text in cellText, so colour and text appear together.
        if (column == Pay && row.paymentStatus != std::optional<qint64>(1))
            return AppColors::greenLight();
        return {};
    default:
        return {};
    }
}

QVariant InvoiceListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and other roles get nothing from here.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case InvoiceNo:
        return LocaleEx::tr(QStringLiteral("invoice_no"));
    case Customer:
        return LocaleEx::tr(QStringLiteral("customer"));
    case Amount:
        // These titles switch on _credit exactly as cellText does; a change to a column's content
        // has to be made in both places.
        return LocaleEx::tr(_credit ? QStringLiteral("paid") : QStringLiteral("total"));
    case Remaining:
        return _credit ? LocaleEx::tr(QStringLiteral("remaining")) : QString();
    case Date:
        return LocaleEx::tr(QStringLiteral("date"));
    case MethodOrEmployee:
        return LocaleEx::tr(_credit ? QStringLiteral("employee") : QStringLiteral("paymentMethod"));
    case Status:
        return LocaleEx::tr(QStringLiteral("payment_status"));
    case Pay:
        return LocaleEx::tr(QStringLiteral("pay"));
    case Pdf:
        return QStringLiteral("PDF");
    case Print:
        return LocaleEx::tr(QStringLiteral("print"));
    default:
        return QString();
    }
}
