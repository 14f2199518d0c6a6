#pragma once

#include "core/session/session.h"
#include <QApplication>
#include <QVBoxLayout>
#include <memory>

#include "../shell/shell_fixture.h"
#include "core/cubit/home/invoice/pay_cubit.h"
#include "ui/helper/bloc_provider.h"
#include "ui/helper/navigator.h"
#include "ui/helper/route_generator.h"
#include "ui/widgets/dialog/dialog_frame.h"
#include "ui/widgets/floating_bar.h"

// A window with a navigator whose first route is a plain page, the real
// locale texts of one language and its text direction.
class FeedbackWindow
{
public:
    explicit FeedbackWindow(Session &session, const QString &language = QStringLiteral("en"), QSize size = {1100, 600})
    {
        session.language = language;
        AppLocalizations::setCurrent(AppLocalizationsDelegate::load(language));
        QApplication::setLayoutDirection(language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        window = std::make_unique<QWidget>();
        window->resize(size);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator(
            [this, &session](const RouteSettings &settings) {
                // Sign-in as the program's routes make it; any other a plain page.
                if (settings.name == QLatin1String("/LoginScreen"))
                    return RouteGenerator::generateRoute(settings, session);
                return std::make_unique<Route>(settings, [this] { return page = new QWidget; });
            },
            QStringLiteral("/"), window.get());
        layout->addWidget(navigator);
        window->show();
        ScreenUtil::setWindowSize(QSizeF(size));
        QCoreApplication::processEvents();
    }

    DialogFrame *topDialog() const
    {
        Route *top = navigator->topRoute();
        return top && top->kind() == Route::Kind::Popup ? qobject_cast<DialogFrame *>(top->widget()) : nullptr;
    }
    // The notice bars shown now (the newest last).
    QList<FloatingBar *> bars() const
    {
        QList<FloatingBar *> found;
        for (FloatingBar *bar : window->findChildren<FloatingBar *>())
            if (bar->isVisible())
                found << bar;
        return found;
    }
    QStringList barTexts() const
    {
        QStringList texts;
        for (FloatingBar *bar : bars())
            texts << bar->text();
        return texts;
    }

    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
    QWidget *page = nullptr;
};

// A payment holder whose states a test sets by hand.
class ScriptedPayCubit : public PayCubit
{
public:
    explicit ScriptedPayCubit(Session &session) : PayCubit(session) {}
    void emitNow(const QString &state) { emitState(state); }
};

// Provides holders to the widgets inside it, as a screen does.
class ProviderPage : public QWidget, public BlocProviderScope
{
public:
    explicit ProviderPage(QList<Cubit *> cubits, QWidget *parent = nullptr) : QWidget(parent), _cubits(std::move(cubits)) {}
    Cubit *provide(const QMetaObject &type) override
    {
        for (Cubit *cubit : _cubits)
            if (cubit->metaObject()->inherits(&type))
                return cubit;
        return nullptr;
    }

private:
    QList<Cubit *> _cubits;
};
