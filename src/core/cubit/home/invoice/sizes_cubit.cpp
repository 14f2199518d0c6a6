#include "core/cubit/home/invoice/sizes_cubit.h"

#include <QCoreApplication>
#include <QPointer>

#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/dto/tailoring/size_dto.h"
#include "core/model/tailoring/sizes_model.h"

SizesCubit::SizesCubit(QObject *parent) : Cubit(QStringLiteral("SizesCubit"), QStringLiteral("SizesInitial"), parent)
{
    _inputs = QStringList(SizesModel::maleCount);
}

Customer SizesCubit::cartCustomer() const
{
    return _customer ? _customer() : InvoiceCubit::selectedCustomerS();
}

void SizesCubit::notice(const QString &key)
{
    if (_notice)
        _notice(key);
}

QFuture<void> SizesCubit::getSizes()
{
    const quint64 request = ++_listRequest;
    const Customer customer = cartCustomer();
    if (!customer.id) {
        // Another customer's sets must not stay on screen.
        _sizes.clear();
        _loading = false;
        notice(QStringLiteral("selectCustomerFirst"));
        emitState(QStringLiteral("NoCustomer"));
        return QtFuture::makeReadyFuture();
    }
    _loading = true;
    emitState(QStringLiteral("GetSizesLoading"));
    return _repository.getSizes(*customer.id).then(qApp, [this, alive = QPointer<SizesCubit>(this), request](const QList<Size> &sizes) {
        if (!alive || request != _listRequest)
            return;
        _sizes = sizes;
        _loading = false;
        emitState(QStringLiteral("GetSizesSuccess"));
    });
}

void SizesCubit::init(const std::optional<Size> &size)
{
    _male = cartCustomer().gender != QLatin1String("2");
    _name = size ? size->name.value_or(QString()) : QString();
    const SizesModel values = size && size->sizes ? *size->sizes : SizesModel();
    _inputs = _male ? values.maleList() : values.femaleList();
    for (int part = 0; part < int(_partChoices.size()); ++part)
        _partChoices[part] = size && size->partChoices.contains(part) ? std::optional<int>(size->partChoices.value(part))
                                                                      : std::nullopt;
    _editedId = size ? size->serverId() : std::nullopt;
    _step = 0;
    _showValidation = false;
    emitState(QStringLiteral("InitSize"));
}

void SizesCubit::setName(const QString &name)
{
    _name = name;
    emitState(QStringLiteral("FormChanged"));
}

void SizesCubit::setInput(int index, const QString &text)
{
    if (index < 0 || index >= _inputs.size())
        return;
    _inputs[index] = text;
    emitState(QStringLiteral("FormChanged"));
}

void SizesCubit::choosePart(int part, std::optional<int> picture)
{
    if (part < 0 || part >= int(_partChoices.size()))
        return;
    _partChoices[part] = picture;
    emitState(QStringLiteral("FormChanged"));
}

void SizesCubit::setStep(int step)
{
    _step = step;
    emitState(QStringLiteral("ChangeStep"));
}

QFuture<void> SizesCubit::finish()
{
    if (_saving)
        return QtFuture::makeReadyFuture();
    if (_name.trimmed().isEmpty()) {
        _step = 0;
        _showValidation = true;
        emitState(QStringLiteral("SizeValidation"));
        return QtFuture::makeReadyFuture();
    }
    SizeDTO body;
    body.male = _male;
    (_male ? body.sizes.male : body.sizes.female) = _inputs;
    body.partChoices = _partChoices;
    body.customerId = cartCustomer().id.value_or(0);
    body.name = _name;

    _saving = true;
    emitState(QStringLiteral("SaveSizeLoading"));
    return _repository.setSizes(body, _editedId).then(qApp, [this, alive = QPointer<SizesCubit>(this)](bool saved) {
        if (!alive)
            return;
        _saving = false;
        if (!saved) {
            notice(QStringLiteral("thereWasAnError"));
            emitState(QStringLiteral("SaveSizeFailed"));
            return;
        }
        emitState(QStringLiteral("SaveSizeSuccess"));
        if (_closeDialog)
            _closeDialog();
    });
}

QFuture<void> SizesCubit::deleteSize(qint64 id)
{
    emitState(QStringLiteral("DeleteSizeLoading"));
    return _repository.removeSize(id)
        .then(qApp, [this, alive = QPointer<SizesCubit>(this)](bool removed) {
            if (!alive)
                return QtFuture::makeReadyFuture();
            if (!removed) {
                notice(QStringLiteral("thereWasAnError"));
                emitState(QStringLiteral("DeleteSizeFailed"));
                return QtFuture::makeReadyFuture();
            }
            emitState(QStringLiteral("DeleteSizeSuccess"));
            return getSizes();
        })
        .unwrap();
}
