/*
 * Builds the add-product form and keeps it in step with its AddProductCubit. Edits go from the
 * widgets to the cubit through callbacks, and results come back as named states that stateChanged
 * turns into widget updates. Units, categories and the picture thus reach the screen only through
 * the cubit, whatever started the change. The constructor has to create every widget before it
 * connects and starts the cubit, because the state handler and build() use them unchecked.
 */
#include "core/session/session.h"
#include "ui/screens/home/drawer_screens/add_product/add_product.h"
#include "base/future_anchor.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/cubit/home/drawer/add_product/add_product_cubit.h"
#include "core/cubit/home/drawer/drawer_cubit.h"
#include "core/cubit/home/products/products_cubit.h"
#include "core/helpers/app_name.h"
#include "ui/helper/bloc_provider.h"
#include "ui/helper/pick_image.h"
#include "ui/helper/screen_util.h"
#include "ui/resources/app_theme.h"
#include "ui/screens/home/body/invoice/pay/widgets/pay_dropdown.h"
#include "ui/screens/home/drawer_screens/add_product/widgets/add_product_item.h"
#include "ui/screens/home/drawer_screens/add_product/widgets/checkbox_list.h"
#include "ui/screens/home/drawer_screens/widgets/tmp.h"
#include "ui/widgets/app_card.h"
#include "ui/widgets/app_text.h"

namespace {

// The order here is the order of the dropdown entries: the index the dropdown reports is looked up
// in this list, so index 2 selects vatExempt. Reordering changes the entries and their meaning
// together, which keeps them matched.
const QList<TaxType> kTaxTypes{TaxType::vatIncluded, TaxType::vatNotIncluded, TaxType::vatExempt,
                               TaxType::nonTaxable};

// Walks kTaxTypes in order, so name i belongs to tax type i. It is called again from build() to
// get the names in the session's current language.
QStringList taxNames(const QString &language)
{
    QStringList names;
    for (TaxType t : kTaxTypes)
        names << TaxTypeEx::name(t, language);
    return names;
}

} // namespace

// The cubit is made in the initialiser list because the items and dropdown callbacks below already
// use it. As a child of this widget it is deleted with it.
AddProduct::AddProduct(Session &session, QWidget *parent)
    : BuildableWidget(parent), _session(session), _cubit(new AddProductCubit(session, this))
{
    setObjectName(QStringLiteral("addProductScreen"));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // 1. The fields beside the picture.
    auto *top = new QHBoxLayout;
    auto *fields = new QVBoxLayout;
    // One item for each field index, appended in order, so _items[i] edits field i and the field
    // constants can serve as positions below. The items start without a parent and get one when
    // their layout is installed.
    for (int i = 0; i < AddProductCubit::fieldCount; ++i)
        _items.append(new AddProductItem(_cubit, i));
    fields->addWidget(_items[AddProductCubit::arNameField]);
    fields->addWidget(_items[AddProductCubit::enNameField]);
    auto *numbers = new QHBoxLayout;
    for (int i : {AddProductCubit::barcodeField, AddProductCubit::costField, AddProductCubit::priceField})
        numbers->addWidget(_items[i], 1);
    fields->addLayout(numbers);
    top->addLayout(fields, 1);
    _imageBox = new QToolButton;
    _imageBox->setObjectName(QStringLiteral("addProductImage"));
    _imageBox->setToolButtonStyle(Qt::ToolButtonIconOnly);
    _imageBox->setCursor(Qt::PointingHandCursor);
    connect(_imageBox, &QToolButton::clicked, this, &AddProduct::pickImage);
    top->addWidget(_imageBox, 0, Qt::AlignTop);
    column->addLayout(top);

    // 2. Tax and unit.
    auto *choices = new QHBoxLayout;
    // The entries are already in the session's language, so translation by the dropdown is
    // switched off.
    _tax = new PayDropdown(PayDropdown::Options{.label = QStringLiteral("tax"),
                                                .entries = taxNames(_session.language),
                                                .translate = false,
                                                .onChanged =
                                                    [this](int index) {
                                                        // An index outside the list, such as -1, leaves the
                                                        // cubit's tax type as it was.
                                                        if (index >= 0 && index < kTaxTypes.size())
                                                            _cubit->setTax(kTaxTypes[index]);
                                                    }});
    _tax->setObjectName(QStringLiteral("addProductTax"));
    _unit = new PayDropdown(PayDropdown::Options{.label = QStringLiteral("unit"),
                                                 .translate = false,
                                                 .onChanged =
                                                     [this](int index) {
                                                         // The units are read when a choice is made, not when
                                                         // the dropdown is built, since they arrive later.
                                                         // The position in the dropdown is the position in
                                                         // this list, as stateChanged fills the entries in
                                                         // the same order.
                                                         const auto &units = _cubit->units();
                                                         if (units && index >= 0 && index < units->size())
                                                             _cubit->setUnit(units->at(index));
                                                     }});
    _unit->setObjectName(QStringLiteral("addProductUnit"));
    // The dropdown has no entries yet; the GetUnits state fills it and then shows it.
    _unit->setVisible(false); // until the units have arrived
    choices->addWidget(_tax, 1);
    choices->addWidget(_unit, 1);
    column->addLayout(choices);

    // 3. Categories.
    column->addWidget(new AppText(AppTextOptions{.translation = QStringLiteral("categories")}));
    // Starts with whatever categories the cubit holds now and is refilled on GetCategories. The
    // name callback reads the session's language at each call, so a rebuild of the list picks up a
    // new language.
    _categories = new CheckboxList(
        _cubit->categories(), [this](const Category &c) { return AppName::translate(c.arName, c.enName, _session.language); },
        [this](const QList<Category> &selected) { _cubit->setCategories(selected); });
    column->addWidget(new AppCard(AppCardOptions{.content = _categories, .fullWidth = true}), 1);

    // The frame must exist before the connection below, because stateChanged calls setLoading on
    // it for every state.
    _frame = Temp::fill(this, BlocProvider::of<DrawerCubit>(parent),
                        Temp::Options{.title = QStringLiteral("addProduct"),
                                      .body = {Temp::scrolling(body)},
                                      .onSave = [this] { save(); }});
    // Connected before init(), so that states emitted while init() runs are not missed.
    connect(_cubit, &Cubit::stateChanged, this, &AddProduct::stateChanged);
    _cubit->init();
    build();
}

// Closes the cubit while it still exists: as a child object it is deleted only afterwards, in the
// QObject base destructor.
AddProduct::~AddProduct() { _cubit->close(); }

void AddProduct::save()
{
    // The products cubit is looked up from this widget at each save, so the form keeps no pointer
    // to it.
    _cubit->addProduct(BlocProvider::of<ProductsCubit>(this), this);
}

// The picker answers later, so the continuation is bound to this widget's lifetime through
// whileAlive. The file's bytes are read into memory here, and the cubit gets them with the bare
// file name and not the path.
void AddProduct::pickImage()
{
    ::pickImage(this).then(futureAnchor(), whileAlive(this, [this](const std::optional<QString> &path) {
        std::optional<PickedImage> picked;
        if (path) {
            QFile file(*path);
            if (file.open(QIODevice::ReadOnly))
                picked = PickedImage{file.readAll(), QFileInfo(*path).fileName()};
        }
        // Without a path, or when the file can't be opened, picked is still empty and the cubit is
        // given no image.
        _cubit->setImage(picked);
    }));
}

// Maps the cubit's state names to widget updates. The strings must match the emitted names
// exactly; an unknown name only ends the loading display.
void AddProduct::stateChanged(const QString &state)
{
    // Recomputed for every state, so any state other than AddProductLoading switches the loading
    // display off.
    _frame->setLoading(state == QStringLiteral("AddProductLoading"));
    if (state == QStringLiteral("GetUnits")) {
        QStringList names;
        // The optional list is dereferenced without a check: GetUnits may be emitted only once the
        // units are set. A unit without text still adds an empty entry, which keeps dropdown
        // positions equal to list positions.
        for (const Unit &u : *_cubit->units())
            names << u.text.value_or(QString());
        _unit->setEntries(names);
        _unit->setVisible(true);
    }
    if (state == QStringLiteral("SetImage"))
        showImage();
    if (state == QStringLiteral("GetCategories"))
        _categories->setItems(_cubit->categories());
}

// Called on SetImage and from build(), so the picture is decoded again from the cubit's bytes and
// scaled afresh whenever the box may have changed size.
void AddProduct::showImage()
{
    const auto &image = _cubit->image();
    QPixmap picture;
    if (image)
        picture.loadFromData(image->bytes);
    // The halving is an integer division after rounding: a rounded width of 151 gives 75. build()
    // uses the same expression for the button, so the two must change together.
    const QSize box(Length::w(150).rounded() / 2, Length::h(110).rounded());
    // The pixmap is null both when there is no image and when the bytes can't be decoded; either
    // way the box shows a plus sign.
    if (picture.isNull()) {
        _imageBox->setText(QStringLiteral("+"));
        _imageBox->setToolButtonStyle(Qt::ToolButtonTextOnly);
    } else {
        _imageBox->setToolButtonStyle(Qt::ToolButtonIconOnly);
        // The picture is stretched to fill the box exactly, without keeping its proportions.
        _imageBox->setIcon(QIcon(picture.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    }
    _imageBox->setIconSize(box);
}

// Reapplies what depends on window size, theme and language. The constructor calls it once, after
// all the widgets it touches exist.
void AddProduct::build()
{
    _imageBox->setFixedSize(Length::w(150).rounded() / 2, Length::h(110).rounded());
    const AppTheme &theme = themeOf(this);
    _imageBox->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 8px; color: %2; font-size: 28px; }")
                                 .arg(theme.primaryColor.name(), theme.primaryColorDark.name()));
    _tax->setEntries(taxNames(_session.language));
    showImage();
}
