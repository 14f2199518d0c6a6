/*
 * Holds the state of the measurements form and of a customer's list of saved sizes. init fills the
 * form from a size or leaves it blank, the select and change methods edit it, and finish sends it
 * to the repository. getSizes and deleteSize keep the list in step with the repository. Each
 * change is announced through emitState, and replies are dropped once the cubit is gone. init must
 * run before finish, because the customer and the male or female layout are taken there.
 */
#include "core/cubit/home/invoice/sizes_cubit.h"
#include "base/future_anchor.h"

#include <QCoreApplication>

#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/dto/tailoring/size_dto.h"
#include "core/cubit/theme/theme_cubit.h"
#include "core/model/tailoring/garment_parts.h"
#include "core/model/tailoring/sizes_model.h"
#include "core/session/session.h"
#include "core/utils/app_localizations.h"

// Zero stands for an unknown part type; selectType then keeps the count it had.
int SizesCubit::pictureCount(int partType)
{
    switch (partType) {
    case 0: return 18;
    case 1: return 8;
    case 2: return 10;
    case 3: return 11;
    default: return 0;
    }
}

SizesCubit::SizesCubit(Session &session, QObject *parent)
    : Cubit(QStringLiteral("SizesCubit"), QStringLiteral("SizesInitial"), parent), _session(session), _repository(session.api())
{
}

Customer SizesCubit::cartCustomer() const
{
    return _customer ? _customer() : Customer{};
}

void SizesCubit::notice(const QString &key)
{
    if (_notice)
        _notice(key);
}

void SizesCubit::init(const std::optional<Size> &size)
{
    _name = size ? size->name.value_or(QString()) : QString();
    // Kept for the whole edit: finish sends the size for this customer, even if the cart's
    // customer has changed since.
    _cartCustomer = cartCustomer();
    // Anything but "2", an empty gender included, gets the male list.
    _isMale = _cartCustomer.gender != QLatin1String("2");
    const SizesModel values = size && size->sizes ? *size->sizes : SizesModel();
    _sizeControllers = _isMale ? values.maleList() : values.femaleList();
    // Each part is written, chosen or not, so no choice is left over from a size edited earlier.
    for (int part = 0; part < int(_selectedParts.size()); ++part)
        _selectedParts[part] = size && size->partChoices.contains(part)
                                   ? std::optional<int>(size->partChoices.value(part))
                                   : std::nullopt;
    _showValidation = false;
    emitState(QStringLiteral("Init"));
}

QFuture<void> SizesCubit::getSizes()
{
    // Numbers each request so that only the latest reply counts. If request 1 answers after
    // request 2 was sent, 1 no longer equals _listRequest and its list is dropped.
    const quint64 request = ++_listRequest;
    const Customer customer = cartCustomer();
    // The number has already gone up here, so a late reply for an earlier customer cannot refill
    // the emptied list.
    if (!customer.id) {
        _sizes.clear();
        _loading = false;
        notice(QStringLiteral("selectCustomerFirst"));
        emitState(QStringLiteral("SizesDone"));
        return QtFuture::makeReadyFuture();
    }
    _loading = true;
    emitState(QStringLiteral("SizesLoading"));
    return _repository.getSizes(*customer.id).then(futureAnchor(), whileAlive(this, [this, request](const QList<Size> &sizes) {
        if (request != _listRequest)
            return;
        _sizes = sizes;
        _loading = false;
        emitState(QStringLiteral("SizesDone"));
    }));
}

QFuture<void> SizesCubit::deleteSize(qint64 id)
{
    _deleting = true;
    emitState(QStringLiteral("DeleteSizeLoading"));
    return _repository.removeSize(id).then(futureAnchor(), whileAlive(this, [this](bool removed) {
        _deleting = false;
        // Fetches the list again rather than removing the entry locally. It is not waited for, so
        // DeleteSizeDone goes out while the new list may still be loading.
        if (removed)
            getSizes();
        else
            notice(QStringLiteral("thereWasAnError"));
        emitState(QStringLiteral("DeleteSizeDone"));
    }));
}

void SizesCubit::changeStep(int page)
{
    _step = page;
    emitState(QStringLiteral("ChangeStep"));
}

void SizesCubit::selectType(int partType)
{
    _partType = partType;
    if (const int count = pictureCount(partType))
        _childCount = count;
    emitState(QStringLiteral("TypeSelected"));
}

void SizesCubit::selectPart(int picture)
{
    // A picture belongs to the part type picked before it; without a valid type there is no slot
    // to write to.
    if (!_partType || *_partType < 0 || *_partType >= int(_selectedParts.size()))
        return;
    _selectedParts[*_partType] = picture;
    emitState(QStringLiteral("PartSelected"));
}

void SizesCubit::onChanged(int index, const QString &text)
{
    // An index outside the list changes no text, but the state is still emitted.
    if (index >= 0 && index < _sizeControllers.size())
        _sizeControllers[index] = text;
    emitState(QStringLiteral("Changed"));
}

QFuture<void> SizesCubit::finish(std::optional<qint64> id)
{
    // A second press while a save is under way sends nothing and gets a finished future.
    if (_saving)
        return QtFuture::makeReadyFuture();
    // A name of spaces alone counts as missing.
    if (_name.trimmed().isEmpty()) {
        _showValidation = true;
        changeStep(0);
        // The page is back on the name: its field shows why nothing was sent.
        _nameFormKey.validate();
        return QtFuture::makeReadyFuture();
    }
    SizeDTO body;
    // The typed values go into the male or the female list to match the layout that init chose;
    // the other list keeps its default.
    body.male = _isMale;
    (_isMale ? body.sizes.male : body.sizes.female) = _sizeControllers;
    body.partChoices = _selectedParts;
    body.customerId = _cartCustomer.id.value_or(0);
    body.name = _name;
    body.lightTheme = _session.themeName == ThemeCubit::lightName;
    // Titles are translated here, so the body carries them in the language in use when it is sent.
    for (int part = 0; part < int(body.partTitles.size()); ++part)
        body.partTitles[std::size_t(part)] = LocaleEx::tr(GarmentParts::titleKey(part));

    _saving = true;
    return _repository.setSizes(body, id).then(futureAnchor(), whileAlive(this, [this](bool saved) {
        // Released on either answer, so a refused save can be tried again.
        _saving = false;
        if (!saved) {
            // The form stays as typed, so the cashier can correct and send again.
            notice(QStringLiteral("thereWasAnError"));
            return;
        }
        // The dialog closes only after the repository reports the size as saved.
        if (_closeDialog)
            _closeDialog();
    }));
}
