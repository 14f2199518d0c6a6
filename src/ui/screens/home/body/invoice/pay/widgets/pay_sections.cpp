/*
 * Builds the sections of the pay dialogs as separate widgets over one PayCubit. Input flows one
 * way: a field or tile calls the cubit, and the cubit's texts and choices come back through each
 * field's source or through the refresh callback given to a PayView. The callbacks capture the
 * cubits, and in some sections the session, as plain pointers, so these must outlive the widgets.
 * Split payment is the most involved section: its rows are addressed by index and are made again
 * whenever their number changes.
 */
#include "ui/screens/home/body/invoice/pay/widgets/pay_sections.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/pay_cubit.h"
#include "core/pricing/money.h"
#include "core/pricing/price_formatter.h"
#include "core/repository/invoice_repository.h"
#include "core/helpers/app_name.h"
#include "core/session/session.h"
#include "ui/helper/app_toast.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_corners.h"
#include "ui/resources/app_theme.h"
#include "ui/resources/size_extension.h"
#include "ui/screens/home/body/invoice/pay/widgets/limit_input_filter.h"
#include "ui/screens/home/body/invoice/pay/widgets/money_input_filter.h"
#include "ui/screens/home/body/invoice/pay/widgets/pay_dropdown.h"
#include "ui/screens/home/body/invoice/pay/widgets/pay_form_field.h"
#include "ui/screens/home/body/invoice/pay/widgets/pay_view.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_text.h"

namespace {

// Gives the widget a vertical layout without margins. The layout installs itself on the widget, so
// call this once and only on a widget that has none yet.
QVBoxLayout *column(QWidget *w)
{
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(Length::h(4).rounded());
    return l;
}

// Reads one switch from the invoice settings. An index that is not stored counts as off, and so
// does a read that throws, which keeps a storage error from escaping into a widget's refresh.
bool switchOn(Session &session, int index)
{
    try {
        return InvoiceRepository(session).getInvoiceSettings().value(index, false);
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

namespace PaySections {

QString accountName(const PaymentAccounts &a, const QString &language)
{
    // Each language falls back to the general text by itself. An account with text "Till", English
    // name "Cash" and no Arabic name is offered as "Till" in Arabic and "Cash" in English.
    return AppName::translate(a.arName ? a.arName : a.text, a.enName ? a.enName : a.text, language);
}

// One input serves both kinds of discount. The radio buttons set the type in the cubit, and the
// label, percent sign, limit, hint and text of the field are all derived from that type when they
// are needed.
QWidget *discountAndInvoiceType(PayCubit *pay, InvoiceCubit *cart, QWidget *parent)
{
    auto *view = new PayView(parent);
    auto *layout = column(view);
    auto *radios = new QWidget(view);
    auto *radioRow = new QHBoxLayout(radios);
    radioRow->setContentsMargins(0, 0, 0, 0);
    auto *rate = new QRadioButton(radios);
    auto *amount = new QRadioButton(radios);
    rate->setObjectName(QStringLiteral("discountRate"));
    amount->setObjectName(QStringLiteral("discountAmount"));
    // Checked before the toggled handlers are connected, so building the section does not call
    // setDiscountType().
    rate->setChecked(true);
    auto *group = new QButtonGroup(radios);
    group->addButton(rate);
    group->addButton(amount);
    radioRow->addWidget(rate);
    radioRow->addWidget(amount);
    radioRow->addStretch(1);
    // A switch makes both buttons send toggled, one with true and one with false. Acting on true
    // alone sets the type once per switch.
    QObject::connect(rate, &QRadioButton::toggled, view, [pay](bool on) {
        if (on)
            pay->setDiscountType(DiscountType::rate);
    });
    QObject::connect(amount, &QRadioButton::toggled, view, [pay](bool on) {
        if (on)
            pay->setDiscountType(DiscountType::amount);
    });
    layout->addWidget(radios);

    // The cubit keeps two texts, 0 for the rate and 1 for the amount. The slot is worked out at
    // each call, so a rate typed earlier is not overwritten when the cashier goes on to type an
    // amount.
    const auto typed = [pay] { return pay->discountType() == DiscountType::rate ? 0 : 1; };
    PayFormFieldOptions o;
    o.label = QStringLiteral("discountRate");
    o.percent = true;
    // A rate above 100 or an amount above the sale is refused as typed.
    o.formatters.push_back(std::make_shared<LimitInputFilter>([pay, cart] {
        // 100 % is bounded to the hundredth as an amount is.
        return pay->discountType() == DiscountType::rate ? Money::fromHalalas(100 * 100) : cart->grossTotal();
    }));
    o.source = [pay, typed] { return pay->discountText(typed()); };
    o.onChanged = [pay, typed](const QString &text) {
        // Must come before changeDiscount(), which is given no text and so can only work from what
        // the cubit holds.
        pay->setDiscountText(typed(), text);
        pay->changeDiscount();
    };
    auto *field = new PayFormField(o, view);
    field->setObjectName(QStringLiteral("discountField"));
    layout->addWidget(field);

    view->setRefresh([view, pay, cart, rate, amount, field] {
        rate->setText(AppText::translate(view, QStringLiteral("discountRate")));
        amount->setText(AppText::translate(view, QStringLiteral("discountAmount")));
        const bool isRate = pay->discountType() == DiscountType::rate;
        field->setLabel(isRate ? QStringLiteral("discountRate") : QStringLiteral("discountAmount"));
        field->setPercent(isRate);
        const Money gross = cart->grossTotal();
        // The hint shows the present discount in the unit being typed: 30.00 off a gross of 200.00
        // is hinted as 15 per cent for a rate and as 30.00 for an amount. A gross of zero gives
        // "0" and avoids the division.
        const Money discount = cart->totals().discount;
        // The rate hint is a share, not an amount: computed on doubles.
        field->setHint(isRate ? (gross > Money() ? Money::text2(discount.toDouble() / gross.toDouble() * 100) : QStringLiteral("0"))
                              : discount.text());
    });
    return view;
}

// Typing only stores the code; it is applied when Enter is pressed. As onSubmitted is set, Enter
// does not move the focus to the next field.
QWidget *coupon(PayCubit *pay, QWidget *parent)
{
    PayFormFieldOptions o;
    o.label = QStringLiteral("discountCoupon");
    o.number = false;
    o.source = [pay] { return pay->couponText(); };
    o.onChanged = [pay](const QString &text) { pay->setCouponText(text); };
    o.onSubmitted = [pay](const QString &) { pay->applyCoupon(); };
    auto *field = new PayFormField(o, parent);
    field->setObjectName(QStringLiteral("couponField"));
    // Codes are shown as the back office writes them: in capitals.
    QObject::connect(field->lineEdit(), &QLineEdit::textEdited, field, [field, pay](const QString &) {
        // The cubit's form of the code is written back into the input. textEdited is not sent for
        // text set by the program, so this does not trigger itself.
        field->showText(pay->couponText());
    });
    return field;
}

// Both ways of entering points, typing and the button, do the same two steps: store the text in
// the cubit, then call loyaltyDiscount().
QWidget *loyaltyPoints(PayCubit *pay, QWidget *parent)
{
    auto *view = new PayView(parent);
    auto *row = new QHBoxLayout(view);
    row->setContentsMargins(0, 0, 0, 0);
    PayFormFieldOptions o;
    o.label = QStringLiteral("loyaltyPoints");
    // Empty but present, so the sub-label is visible from the start and the refresh only has to
    // fill in the customer's points.
    o.subLabel = QString();
    // A weak pointer, because the filter object is shared with the field's formatter list and
    // should not keep a dangling pointer to the section as context for its toast.
    QPointer<QWidget> where(view);
    o.formatters.push_back(std::make_shared<LimitInputFilter>(
        [pay] { return pay->cart() ? pay->cart()->selectedCustomer().points.value() : 0.0; },
        [where] { AppToast::toast(QStringLiteral("loyaltyPointsExceed"), where); }));
    o.source = [pay] { return pay->pointsText(); };
    o.onChanged = [pay](const QString &text) {
        pay->setPointsText(text);
        pay->loyaltyDiscount();
    };
    auto *field = new PayFormField(o, view);
    field->setObjectName(QStringLiteral("pointsField"));
    auto *button = new AppButton(QColor::fromRgba(0xFF43D98D),
                                 AppButtonOptions{.translation = QStringLiteral("payWithPoints"),
                                                  .fontSize = Length::sp(10),
                                                  .height = Length::h(23),
                                                  .borderRadius = AppCorners::smBorder(),
                                                  .onTap =
                                                      [pay] {
                                                          // The button writes to the cubit, not to the field;
                                                          // the field shows the figure when it next reads its
                                                          // source.
                                                          pay->setPointsText(PriceFormatter::format(pay->requiredPoints()));
                                                          pay->loyaltyDiscount();
                                                      }},
                                 view);
    button->setObjectName(QStringLiteral("payWithPoints"));
    row->addWidget(field, 1);
    row->addWidget(button);
    view->setRefresh([pay, field, button] {
        // Read from the selected customer at each refresh, so the sub-label follows a change of
        // customer or of points. Without a cart it shows zero.
        const double points = pay->cart() ? pay->cart()->selectedCustomer().points.value() : 0;
        field->setSubLabel(PriceFormatter::format(points) + QStringLiteral(" 🌟"));
        button->setTranslation(QStringLiteral("payWithPoints"));
        button->setToolTip(PriceFormatter::format(pay->requiredPoints()));
    });
    return view;
}

QWidget *donation(PayCubit *pay, QWidget *parent)
{
    auto *view = new PayView(parent);
    auto *row = new QHBoxLayout(view);
    row->setContentsMargins(0, 0, 0, 0);
    PayFormFieldOptions o;
    o.label = QStringLiteral("donation_amount");
    QPointer<QWidget> where(view);
    // The limit is what is still to be paid, and never below zero. With 12.50 remaining, "12.50"
    // is accepted and "13" refused; with -5.00 remaining the limit is 0.00, so any positive figure
    // is refused.
    o.formatters.push_back(std::make_shared<LimitInputFilter>(
        [pay] { return std::max(Money(), pay->remaining()); },
        [where] { AppToast::toast(QStringLiteral("donation_limit_exceed"), where); }));
    o.source = [pay] { return pay->donationText(); };
    o.onChanged = [pay](const QString &text) { pay->changeDonationAmount(text); };
    auto *field = new PayFormField(o, view);
    field->setObjectName(QStringLiteral("donationField"));
    PayDropdown::Options d;
    d.label = QStringLiteral("charity");
    d.translate = false;
    d.onChanged = [pay](int index) {
        if (pay->charities() && index >= 0 && index < pay->charities()->size())
            pay->selectCharity(pay->charities()->at(index));
    };
    auto *charities = new PayDropdown(d, view);
    charities->setObjectName(QStringLiteral("charityDropdown"));
    row->addWidget(field, 1);
    row->addWidget(charities, 1);
    view->setRefresh([view, pay, charities] {
        QStringList names;
        // Without a charity list the names stay empty, and the dropdown then shows its no_items
        // text.
        if (pay->charities())
            for (const Charity &c : *pay->charities())
                names << c.text.value_or(QString());
        // Before a choice the bar invites one.
        if (!names.isEmpty() && !pay->charity())
            names.prepend(AppText::translate(view, QStringLiteral("select_charity")));
        charities->setEntries(names);
    });
    return view;
}

QWidget *poAndInvoiceType(PayCubit *pay, InvoiceCubit *cart, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    PayFormFieldOptions o;
    o.label = QStringLiteral("po");
    o.number = false;
    o.source = [pay] { return pay->poText(); };
    o.onChanged = [pay](const QString &text) { pay->setPoText(text); };
    auto *po = new PayFormField(o, row);
    po->setObjectName(QStringLiteral("poField"));
    const auto &init = pay->initData();
    // The tax invoice is put first only when both the customer and the store have a tax number.
    // The order is settled once, when the row is built, and does not follow later changes.
    const bool taxFirst = cart->selectedCustomer().taxNumber && init && init->store && init->store->hasTaxNumber();
    const QStringList entries = taxFirst ? QStringList{QStringLiteral("taxInvoice"), QStringLiteral("simpleInvoice")}
                                         : QStringList{QStringLiteral("simpleInvoice"), QStringLiteral("taxInvoice")};
    PayDropdown::Options d;
    d.entries = entries;
    // The list is captured by value, so the index is resolved against the same order the menu
    // shows, whichever of the two was chosen above.
    d.onChanged = [pay, entries](int index) { pay->setInvoiceType(entries.value(index)); };
    auto *type = new PayDropdown(d, row);
    type->setObjectName(QStringLiteral("invoiceTypeDropdown"));
    layout->addWidget(po, 1);
    layout->addWidget(type, 1);
    return row;
}

// Makes one tile per order type. A tap only tells the cubit; the highlight moves when the refresh
// compares each tile with the cubit's order type.
QWidget *orderTypes(Session &session, PayCubit *pay, QWidget *parent)
{
    auto *view = new PayView(parent);
    auto *row = new QHBoxLayout(view);
    row->setContentsMargins(0, 0, 0, 0);
    QList<std::pair<OrderType, AppButton *>> tiles;
    for (OrderType kind : {OrderType::pickUpOrder, OrderType::localOrder, OrderType::deliveryOrder}) {
        auto *tile = new AppButton(themeOf(view).primaryColor,
                                   AppButtonOptions{.translation = OrderTypeEx::name(kind),
                                                    .fontSize = Length::sp(10),
                                                    .width = Length::w(140),
                                                    .height = Length::h(35),
                                                    .borderRadius = AppCorners::smBorder(),
                                                    .onTap = [pay, kind] { pay->chooseOrderType(kind); }},
                                   view);
        tile->setObjectName(OrderTypeEx::name(kind));
        row->addWidget(tile);
        tiles.append({kind, tile});
    }
    row->addStretch(1);
    view->setRefresh([view, pay, tiles, s = &session] {
        // The setting is read again at every refresh, so switching it on or off shows or hides the
        // tiles without building the section again.
        view->setVisible(switchOn(*s, InvoiceSettings::ShowOrderNumber));
        for (const auto &[kind, tile] : tiles) {
            const bool chosen = pay->orderType() == kind;
            tile->setColor(chosen ? AppColors::primaryColorAccentLight() : AppColors::grey());
        }
    });
    return view;
}

QWidget *notes(PayCubit *pay, QWidget *parent)
{
    PayFormFieldOptions o;
    o.label = QStringLiteral("notes");
    o.number = false;
    // More than one line also makes PayFormField use its taller bar.
    o.maxLines = 3;
    o.source = [pay] { return pay->notesText(); };
    o.onChanged = [pay](const QString &text) { pay->setNotesText(text); };
    auto *field = new PayFormField(o, parent);
    field->setObjectName(QStringLiteral("notesField"));
    return field;
}

QWidget *amount(PayCubit *pay, QWidget *parent)
{
    auto *view = new PayView(parent);
    auto *row = new QHBoxLayout(view);
    row->setContentsMargins(0, 0, 0, 0);
    auto *totalLabel = new AppText(AppTextOptions{.translation = QStringLiteral("totalAmount"), .size = Length::sp(11)}, view);
    auto *total = new AppText(AppTextOptions{.size = Length::sp(11), .fontWeight = 700}, view);
    auto *remainingLabel = new AppText(AppTextOptions{.translation = QStringLiteral("remaining_amount"), .size = Length::sp(11)}, view);
    auto *remaining = new AppText(AppTextOptions{.size = Length::sp(11), .fontWeight = 700}, view);
    total->setObjectName(QStringLiteral("totalValue"));
    remaining->setObjectName(QStringLiteral("remainingValue"));
    row->addWidget(totalLabel);
    row->addWidget(total);
    row->addStretch(1);
    row->addWidget(remainingLabel);
    row->addWidget(remaining);
    view->setRefresh([pay, total, remaining] {
        total->setText(pay->totalAfterDiscount().text());
        remaining->setText(pay->remaining().text());
        // A negative remainder is shown in red: -20.00 is red, 0.00 is not. Passing no colour
        // takes the red away again once the remainder is no longer negative.
        remaining->setColor(pay->remaining() < Money() ? std::optional<QColor>(AppColors::red()) : std::nullopt);
    });
    return view;
}

// The tiles are chosen once, from the start-up data and the customer selected at that time; the
// refresh only changes visibility and colours. Without start-up methods there are no tiles and the
// section hides itself.
QWidget *paymentMethods(PayCubit *pay, InvoiceCubit *cart, QWidget *parent)
{
    auto *view = new PayView(parent);
    auto *grid = new QGridLayout(view);
    grid->setContentsMargins(0, 0, 0, 0);
    QList<PaymentMethod> kinds;
    if (const auto &init = pay->initData(); init && init->paymentMethods) {
        const bool defaultCustomer = !cart->customers().isEmpty() && cart->selectedCustomer().id == cart->customers().first().id;
        for (const PaymentMethods &m : *init->paymentMethods) {
            // A method without an id, or with an id that matches no known kind, gets no tile.
            const auto kind = m.id ? PaymentMethodsEx::fromId(int(*m.id)) : std::nullopt;
            // Paying from the balance goes through the loyalty part; credit needs a named customer;
            // split payment is the one tile added below, whatever the back office lists.
            if (!kind || *kind == PaymentMethod::balance || *kind == PaymentMethod::multipayment
                || (*kind == PaymentMethod::credit && defaultCustomer))
                continue;
            // Several listed methods can map to the same kind; they share one tile, at the place
            // of the first.
            if (!kinds.contains(*kind))
                kinds.append(*kind);
        }
        // Depends on the listed methods, not on the tiles kept: a list whose entries were all
        // skipped still offers split payment.
        if (!init->paymentMethods->isEmpty())
            kinds.append(PaymentMethod::multipayment);
    }
    QList<std::pair<PaymentMethod, AppButton *>> tiles;
    const int perRow = 6;
    for (PaymentMethod kind : kinds) {
        auto *tile = new AppButton(themeOf(view).primaryColor,
                                   AppButtonOptions{.translation = PaymentMethodsEx::name(kind),
                                                    .fontSize = Length::sp(10),
                                                    .width = Length::w(78),
                                                    .height = Length::h(35),
                                                    .borderRadius = AppCorners::smBorder(),
                                                    .onTap = [pay, kind] { pay->selectPaymentMethod(kind); }},
                                   view);
        tile->setObjectName(QStringLiteral("method_") + PaymentMethodsEx::name(kind));
        const int n = int(tiles.size());
        // Tiles fill the grid row by row. The eighth one has n = 7, which gives row 7 / 6 = 1 and
        // column 7 % 6 = 1.
        grid->addWidget(tile, n / perRow, n % perRow);
        tiles.append({kind, tile});
    }
    view->setRefresh([view, pay, tiles] {
        // Hidden while the invoice is being saved, so the method cannot be changed through a tile
        // during that time.
        view->setVisible(!tiles.isEmpty() && pay->state() != QStringLiteral("SaveInvoiceLoading"));
        for (const auto &[kind, tile] : tiles) {
            const bool chosen = PaymentMethodsEx::id(kind) == PaymentMethodsEx::id(pay->paymentMethod());
            tile->setColor(chosen ? AppColors::primaryColorAccentLight() : AppColors::grey());
        }
    });
    return view;
}

namespace {

using MethodEntries = std::function<QList<PaymentMethods>()>;
using AccountEntries = std::function<QList<PaymentAccounts>(qsizetype)>;

// The amount of split payment row `i` (of `count`): a balance row takes no
// more than the balance is worth, and its amount is spent as points.
PayFormField *paymentAmountField(PayCubit *pay, int i, int count, QWidget *row)
{
    PayFormFieldOptions fo;
    fo.label = QStringLiteral("theAmount");
    fo.hint = QStringLiteral("0.00");
    // Only the last row asks for the focus. As all rows are made again when one is added, the
    // cashier can type straight into the new one.
    fo.autofocus = i == count - 1;
    QPointer<QWidget> where(row);
    // The row's method is looked up at each edit, so picking another method in the same row
    // changes the limit without a new field.
    fo.formatters.push_back(std::make_shared<LimitInputFilter>(
        [pay, i] {
            // Only a balance row is limited, by what the balance is worth.
            return pay->paymentMethods().value(i).id == PayCubit::balanceMethodId ? pay->balanceWorth()
                                                                                   : Money::of(1e15);
        },
        [where] { AppToast::toast(QStringLiteral("loyaltyPointsExceed"), where); }));
    fo.source = [pay, i] { return pay->amountTexts().value(i); };
    fo.onChanged = [pay, i](const QString &text) {
        pay->setAmountText(i, text);
        // Money typed into a balance row is turned into points. With a point worth 0.05, an amount
        // of 10.00 becomes 10.00 / 0.05 = 200 points; text that cannot be parsed counts as zero.
        if (pay->paymentMethods().value(i).id == PayCubit::balanceMethodId) {
            const double pointValue = pay->initData() ? pay->initData()->pointValue.value_or(0) : 0;
            // Guards the division: with a missing or zero point value the amount is stored but no
            // points are set.
            if (pointValue > 0) {
                pay->setPointsText(Money::text2(Money::parse(text).value_or(Money()).toDouble() / pointValue));
                pay->loyaltyDiscount(i);
            }
        }
        // Runs last and for every kind of row, so the remainder is worked out after the amount,
        // and any points taken for it, are in the cubit.
        pay->getRemaining();
    };
    auto *amountField = new PayFormField(fo, row);
    amountField->setObjectName(QStringLiteral("amountField"));
    return amountField;
}

// Adds a row after the last one; removes any other.
AppButton *paymentRowAction(PayCubit *pay, int i, bool last, QWidget *row)
{
    // The role is fixed when the row is built. With three rows, 0 and 1 remove and 2 adds; after
    // one is removed all rows are made again, and the new last row, 1, gets the add button.
    auto *action = new AppButton(last ? AppColors::primaryColorAccentLight() : AppColors::deepRed(),
                                 AppButtonOptions{.translation = last ? QStringLiteral("addPaymentMethod")
                                                                      : QStringLiteral("removePaymentMethod"),
                                                  .fontSize = Length::sp(10),
                                                  .height = Length::h(25),
                                                  .borderRadius = AppCorners::smBorder(),
                                                  .onTap =
                                                      [pay, i, last] {
                                                          if (last)
                                                              pay->addPayment();
                                                          else
                                                              pay->removePayment(i);
                                                      }},
                                 row);
    action->setObjectName(last ? QStringLiteral("addPayment") : QStringLiteral("removePayment"));
    return action;
}

// Split payment row `i` (of `count`): its method, the account it is booked
// to, its amount and its add or remove button.
PayView *paymentRow(PayCubit *pay, const Session *names, const MethodEntries &methodEntries,
                    const AccountEntries &accountEntries, int i, int count, QWidget *parent)
{
    auto *row = new PayView(parent);
    row->setObjectName(QStringLiteral("paymentRow%1").arg(i));
    auto *grid = new QGridLayout(row);
    grid->setContentsMargins(0, 0, 0, 0);
    PayDropdown::Options md;
    md.label = QStringLiteral("paymentMethod");
    md.translate = false;
    const auto methods = methodEntries();
    // A method missing from the offered list gives -1, and the dropdown then displays its first
    // entry without reporting a pick.
    md.initial = int(methods.indexOf(pay->paymentMethods().value(i)));
    md.onChanged = [pay, methodEntries, i](int index) {
        // The list is fetched again at the pick, since it depends on the start-up data and the
        // customer. The bounds check covers a list that has become shorter than the menu on show.
        const auto list = methodEntries();
        if (index >= 0 && index < list.size())
            pay->setPaymentMethod(list[index], i);
    };
    auto *method = new PayDropdown(md, row);
    method->setObjectName(QStringLiteral("methodDropdown"));
    PayDropdown::Options ad;
    ad.label = QStringLiteral("paymentAccount");
    ad.translate = false;
    ad.onChanged = [pay, accountEntries, i](int index) {
        // Accounts depend on the method the row holds now, so they are fetched at the pick and not
        // kept from the time the row was built.
        const auto list = accountEntries(i);
        if (index >= 0 && index < list.size())
            pay->setPaymentAccounts(list[index], i);
    };
    auto *account = new PayDropdown(ad, row);
    account->setObjectName(QStringLiteral("accountDropdown"));
    grid->addWidget(method, 0, 0);
    grid->addWidget(account, 0, 1);
    grid->addWidget(paymentAmountField(pay, i, count, row), 1, 0);
    grid->addWidget(paymentRowAction(pay, i, i == count - 1, row), 1, 1);
    row->setRefresh([pay, names, methodEntries, accountEntries, method, account, i] {
        // The row shows the method and the account it holds: those are posted.
        const QList<PaymentMethods> methods = methodEntries();
        QStringList m;
        for (const PaymentMethods &e : methods)
            m << AppName::translate(e.arName, e.enName, names->language);
        method->setEntries(m);
        // Has to follow setEntries(), because setCurrent() checks the index against the entries
        // the dropdown holds at that moment.
        method->setCurrent(int(methods.indexOf(pay->paymentMethods().value(i))));
        const QList<PaymentAccounts> accounts = accountEntries(i);
        QStringList a;
        int held = -1;
        for (const PaymentAccounts &e : accounts) {
            // The test for an id keeps an account without one from matching a row that holds no
            // account. The size of the list before the append is the entry's own index: 2 for the
            // third account. Without a match, held stays -1.
            if (e.id && e.id == pay->paymentAccounts().value(i).id)
                held = int(a.size());
            a << accountName(e, names->language);
        }
        account->setEntries(a);
        account->setCurrent(held);
    });
    return row;
}

} // namespace

// Shows the split-payment rows while the cubit's method is multipayment. The number of amount
// texts in the cubit decides how many rows there are, and each row reads and writes the cubit's
// lists at its own index.
QWidget *payment(PayCubit *pay, InvoiceCubit *cart, const Session &session, QWidget *parent)
{
    const Session *names = &session; // read at each refresh: a language switch renames the entries
    auto *view = new PayView(parent);
    auto *rows = column(view);
    // Shared, so that the refresh callback can remember the row count from one run to the next. It
    // starts at -1, which no real count equals, so the first visible refresh builds the rows.
    auto shown = std::make_shared<int>(-1);
    const MethodEntries methodEntries = [pay, cart]() -> QList<PaymentMethods> {
        const auto &init = pay->initData();
        // Without start-up data the menu falls back to the methods the payment already holds.
        if (!init || !init->paymentMethods)
            return pay->paymentMethods();
        // A copy, because the credit entry may be removed from it below and the start-up data must
        // stay whole.
        QList<PaymentMethods> list = *init->paymentMethods;
        const bool defaultCustomer = !cart->customers().isEmpty() && cart->selectedCustomer().id == cart->customers().first().id;
        // Credit needs a named customer, as with the tiles. Balance is not removed here, so a
        // split payment can have a balance row.
        if (defaultCustomer)
            list.removeIf([](const PaymentMethods &m) { return m.id == PayCubit::creditMethodId; });
        return list;
    };
    // Every row, credit and balance ones too, offers the accounts its
    // method is booked to and shows the one it posts.
    const AccountEntries accountEntries = [pay](qsizetype i) -> QList<PaymentAccounts> {
        const PaymentMethods method = pay->paymentMethods().value(i);
        const auto &init = pay->initData();
        // Without listed accounts the row offers those the payment already holds; otherwise the
        // cubit picks the ones that fit the row's method.
        if (!init || !init->paymentAccounts)
            return pay->paymentAccounts();
        return pay->accountsFor(method);
    };
    view->setRefresh([=] {
        const bool multi = pay->paymentMethod() == PaymentMethod::multipayment;
        view->setVisible(multi);
        // The rows and their count are left as they are while hidden, so returning to split
        // payment with the same count shows the same widgets.
        if (!multi)
            return;
        const int count = int(pay->amountTexts().size());
        if (*shown == count)
            return;
        // Rows are made again only when their number changes, so typing keeps its field.
        while (QLayoutItem *item = rows->takeAt(0)) {
            // Deleted later, not at once: this refresh may be running inside a tap on the row's
            // own add or remove button, which must survive until its handler returns.
            if (item->widget())
                item->widget()->deleteLater();
            // takeAt() hands the layout item over to the caller, so it is freed here, apart from
            // its widget.
            delete item;
        }
        *shown = count;
        // Each row captures its index for good, which is correct only because every row is made
        // again when the count changes. After row 0 of three is removed, the new rows 0 and 1
        // stand for the two payments left.
        for (int i = 0; i < count; ++i) {
            PayView *row = paymentRow(pay, names, methodEntries, accountEntries, i, count, view);
            rows->addWidget(row);
            // Shown at once, so the dialog makes room for it now rather
            // than laying out around a row it still counts as hidden.
            row->show();
        }
    });
    return view;
}

} // namespace PaySections
