#include "ui/screens/auth/login/widgets/language.h"

#include <QHBoxLayout>
#include <QMouseEvent>

#include "core/cubit/language/language_cubit.h"
#include "core/session/session.h"
#include "ui/helper/bloc_provider.h"
#include "ui/helper/navigator.h"
#include "ui/resources/size_extension.h"
#include "ui/widgets/app_image.h"
#include "ui/widgets/app_text.h"

Language::Language(const Session &session, QWidget *parent) : BuildableWidget(parent), _session(session)
{
    setObjectName(QStringLiteral("languageSwitch"));
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _label = new AppText(AppTextOptions{.size = Length::sp(9)}, this);
    _label->setAttribute(Qt::WA_TransparentForMouseEvents);
    build();
}

QString Language::flagPath() const
{
    return _session.language == QLatin1String("ar") ? QStringLiteral("assets/images/ksa.svg")
                                                               : QStringLiteral("assets/images/uk.svg");
}

QString Language::labelText() const
{
    return _session.language == QLatin1String("en") ? QStringLiteral("English") : QStringLiteral("العربية");
}

void Language::tap()
{
    const QWidget *context = parentWidget() ? static_cast<const QWidget *>(this) : navigatorKey.currentContext();
    if (auto *language = BlocProvider::of<LanguageCubit>(context))
        language->changeLanguage();
}

void Language::mouseReleaseEvent(QMouseEvent *event)
{
    if (rect().contains(event->position().toPoint()))
        tap();
}

void Language::build()
{
    auto *row = static_cast<QHBoxLayout *>(layout());
    if (flagPath() != _shownFlag) {
        delete _flag;
        _shownFlag = flagPath();
        _flag = new AppImage(AppImageOptions{.imagePath = _shownFlag, .width = 15, .height = 15, .circle = true}, this);
        _flag->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The old flag left the row when it was deleted; the old spacer goes
        // with its layout item, the label is put back below.
        while (QLayoutItem *item = row->takeAt(0)) {
            QWidget *widget = item->widget();
            delete item;
            if (widget && widget != _label && widget != _flag)
                delete widget;
        }
        row->addWidget(_flag);
        row->addWidget(SizeExtensionBox::widthBox(5, this));
        row->addWidget(_label);
    }
    _label->setText(labelText());
    setContentsMargins(0, Length::h(10).rounded(), 0, 0);
    // The other language's name is longer or shorter: take its size now,
    // or "English" is drawn in the width "العربية" had. The layout's cached
    // size of the label is stale until told.
    _label->updateGeometry();
    row->invalidate();
    adjustSize();
}
