/*
 * Turns an order's products into table cells for a Qt view. The constructor copies the list and
 * reverses the copy, and row count, texts and amounts are all read from it. Prices are worked out
 * afresh on each request from the price list and the session's phase, so no amount is stored.
 * Pictures take a slower path: the first request starts a fetch and returns nothing, and the
 * fetch's callback stores the picture and tells the view to ask again.
 */
#include "ui/screens/home/menu_order/order_lines_model.h"

#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <algorithm>

#include "core/helpers/app_name.h"
#include "core/pricing/line_pricing.h"
#include "core/pricing/money.h"
#include "core/pricing/price_formatter.h"
#include "core/pricing/tax_calculator.h"
#include "core/session/session.h"
#include "core/utils/app_localizations.h"
#include "ui/helper/screen_util.h"
#include "ui/widgets/network_image_cache.h"

namespace {

// The picture cut to a square with rounded corners.
QPixmap roundedPicture(const QImage &image, int side)
{
    QPixmap out(side, side);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    // At least one pixel, so a small scale still rounds the corners.
    const qreal radius = std::max(1.0, Length::r(2.5).px());
    clip.addRoundedRect(QRectF(0, 0, side, side), radius, radius);
    painter.setClipPath(clip);
    // Cover: the square filled, the picture's middle kept.
    const QImage scaled = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // The offsets are zero or negative. A 200x100 picture for side 50 is scaled to 100x50 and
    // drawn at x = (50 - 100) / 2 = -25, losing 25 pixels on each side.
    painter.drawImage(QPoint((side - scaled.width()) / 2, (side - scaled.height()) / 2), scaled);
    return out;
}

} // namespace

OrderLinesModel::OrderLinesModel(const Session &session, const QList<Product> &products, const QString &priceList, QObject *parent)
    : QAbstractTableModel(parent), _session(session), _products(products), _priceList(priceList)
{
    // Only the model's own copy is turned round, so row 0 is the caller's last product and a row
    // number is no index into the caller's list.
    std::reverse(_products.begin(), _products.end());
}

int OrderLinesModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent is a cell, and cells have no rows beneath them.
    return parent.isValid() ? 0 : int(_products.size());
}

int OrderLinesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

int OrderLinesModel::pictureSize()
{
    return std::max(8, Length::w(12).rounded());
}

QString OrderLinesModel::countText(double count)
{
    return PriceFormatter::format(count);
}

QVariant OrderLinesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _products.size())
        return {};
    const Product &p = _products[index.row()];
    if (role == BarcodeRole)
        return p.barcode.value_or(QString());
    if (role == Qt::DecorationRole) {
        if (index.column() != NameColumn || !p.image || p.image->isEmpty())
            return {};
        const QString &address = *p.image;
        // Keyed by address, so products with the same address share one fetch and one picture.
        const auto it = _pictures.constFind(address);
        if (it != _pictures.constEnd())
            return *it;
        if (!_requested.contains(address)) {
            // Marked before the fetch starts, since the view calls data() at each repaint and
            // would otherwise start another. The mark stays, so an address that gave a null image
            // is not asked for again by this model.
            _requested.insert(address);
            auto *self = const_cast<OrderLinesModel *>(this);
            NetworkImageCache::instance().fetch(QUrl(address), self, [self, address](const QImage &image) {
                if (image.isNull())
                    return;
                self->_pictures.insert(address, roundedPicture(image, pictureSize()));
                // The whole name column is announced because several rows may show this address.
                // With no rows the last index would be row -1.
                if (self->rowCount() > 0)
                    Q_EMIT self->dataChanged(self->index(0, NameColumn), self->index(self->rowCount() - 1, NameColumn),
                                             {Qt::DecorationRole});
            });
        }
        return {};
    }
    if (role == Qt::TextAlignmentRole)
        return index.column() == NameColumn ? int(Qt::AlignLeading | Qt::AlignVCenter) : int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case NameColumn:
        return AppName::translate(p.arName, p.enName, _session.language)
            + (p.barcode && !p.barcode->isEmpty() ? QLatin1Char('\n') + *p.barcode : QString());
    case UnitColumn:
        return p.unitName.value_or(QStringLiteral(" "));
    case PriceColumn:
        return Money::text2(getTax(p, _session.zatcaPhase2(), p.price(_priceList)).price);
    case CountColumn:
        return countText(p.count);
    case TotalColumn:
        // The line's net as the cart prices the line.
        return priceLine(LineInput{p.price(_priceList), p.count, taxRatesOf(p), 0}, _session.zatcaPhase2()).net.text();
    default:
        return {};
    }
}

QVariant OrderLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole)
        return section == NameColumn ? int(Qt::AlignLeading | Qt::AlignVCenter) : int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    // In the order of the Column enum: a new column needs its key at the same position, as the
    // check below only compares with ColumnCount.
    static const char *keys[] = {"product", "unit", "thePrice", "count", "total"};
    if (section < 0 || section >= ColumnCount)
        return {};
    return LocaleEx::tr(QString::fromLatin1(keys[section]));
}
