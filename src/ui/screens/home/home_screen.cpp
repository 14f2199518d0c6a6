#include "ui/screens/home/home_screen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include "core/cubit/auth/login/login_cubit.h"
#include "core/cubit/language/language_cubit.h"
#include "core/cubit/theme/theme_cubit.h"
#include "core/utils/app_globals.h"
#include "core/utils/version_check.h"
#include "ui/helper/bloc_provider.h"
#include "ui/screens/home/open_shift/open_shift.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_images.h"
#include "ui/resources/app_theme.h"
#include "ui/resources/size_extension.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_image.h"
#include "ui/widgets/app_loading.h"
#include "ui/widgets/app_text.h"

namespace {
// A card-coloured panel.
class Panel : public BuildableWidget
{
public:
    explicit Panel(QWidget *parent) : BuildableWidget(parent)
    {
        setAutoFillBackground(true);
        build();
    }

protected:
    void build() override
    {
        QPalette p = palette();
        p.setColor(QPalette::Window, themeOf(this).cardColor);
        setPalette(p);
        const int pad = Length::w(10).rounded();
        setContentsMargins(pad, pad, pad, pad);
    }
};

AppText *label(const QString &key, Length size, QWidget *parent, int weight = 400)
{
    return new AppText(AppTextOptions{.translation = key, .size = size, .fontWeight = weight}, parent);
}
} // namespace

HomeScreen::HomeScreen(QWidget *parent) : BuildableWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _bar = new QWidget(this);
    _bar->setAutoFillBackground(true);
    auto *bar = new QHBoxLayout(_bar);
    bar->addWidget(new AppText(AppTextOptions{.text = QStringLiteral("Zorvi POS"), .size = Length::sp(14), .fontWeight = 700},
                               _bar));
    bar->addStretch(1);
    bar->addWidget(new AppButton(AppColors::primaryColorLight(),
                                 AppButtonOptions{.translation = QStringLiteral("change_theme"),
                                                  .fontSize = Length::sp(9),
                                                  .width = Length::w(90),
                                                  .height = Length::h(22),
                                                  .onTap =
                                                      [this] {
                                                          if (auto *theme = BlocProvider::of<ThemeCubit>(this))
                                                              theme->toggleTheme();
                                                      }},
                                 _bar));
    bar->addWidget(SizeExtensionBox::widthBox(5, _bar));
    bar->addWidget(new AppButton(AppColors::deepYellow(),
                                 AppButtonOptions{.translation = QStringLiteral("change_language"),
                                                  .fontSize = Length::sp(9),
                                                  .width = Length::w(90),
                                                  .height = Length::h(22),
                                                  .onTap =
                                                      [this] {
                                                          if (auto *language = BlocProvider::of<LanguageCubit>(this))
                                                              language->changeLanguage();
                                                      }},
                                 _bar));
    bar->addWidget(SizeExtensionBox::widthBox(5, _bar));
    _logout = new AppButton(AppColors::red(),
                            AppButtonOptions{.translation = QStringLiteral("logout"),
                                             .fontSize = Length::sp(9),
                                             .width = Length::w(90),
                                             .height = Length::h(22),
                                             .onTap = [this] { signOut(); }},
                            _bar);
    _logout->setObjectName(QStringLiteral("logoutButton"));
    bar->addWidget(_logout);
    column->addWidget(_bar);

    auto *body = new QWidget(this);
    auto *grid = new QGridLayout(body);
    const int gap = Length::w(8).rounded();
    grid->setContentsMargins(gap, gap, gap, gap);
    grid->setSpacing(gap);

    // Texts.
    auto *texts = new Panel(body);
    auto *textColumn = new QVBoxLayout(texts);
    textColumn->addWidget(label(QStringLiteral("welcome_back"), Length::sp(15), texts, 700));
    textColumn->addWidget(new AppText(AppTextOptions{.translation = QStringLiteral("login_msg"),
                                                     .size = Length::sp(10),
                                                     .maxLines = 2},
                                      texts));
    textColumn->addWidget(new AppText(AppTextOptions{.text = QStringLiteral("125.50 ") + QChar(0xE900),
                                                     .color = AppColors::deepYellow(),
                                                     .size = Length::sp(14),
                                                     .fontWeight = 700},
                                      texts));
    textColumn->addWidget(label(QStringLiteral("networkError"), Length::sp(10), texts));
    textColumn->addStretch(1);
    grid->addWidget(texts, 0, 0);

    // Buttons in their looks.
    auto *buttons = new Panel(body);
    auto *buttonColumn = new QVBoxLayout(buttons);
    buttonColumn->addWidget(new AppButton(AppColors::primaryColorLight(),
                                          AppButtonOptions{.translation = QStringLiteral("login"),
                                                           .hoveringColor = AppColors::primaryColorAccentLight(),
                                                           .fontSize = Length::sp(11),
                                                           .height = Length::h(25)},
                                          buttons));
    buttonColumn->addWidget(new AppButton(AppColors::greenLight(),
                                          AppButtonOptions{.translation = QStringLiteral("pay"),
                                                           .fontSize = Length::sp(11),
                                                           .height = Length::h(25),
                                                           .enabled = false},
                                          buttons));
    buttonColumn->addWidget(new AppButton(AppColors::deepYellow(),
                                          AppButtonOptions{.translation = QStringLiteral("save"),
                                                           .fontSize = Length::sp(11),
                                                           .centerText = false,
                                                           .height = Length::h(25)},
                                          buttons));
    buttonColumn->addWidget(new AppButton(AppColors::primaryColorLight(),
                                          AppButtonOptions{.translation = QStringLiteral("open"),
                                                           .height = Length::h(25),
                                                           .isLoading = true},
                                          buttons));
    buttonColumn->addStretch(1);
    grid->addWidget(buttons, 0, 1);

    // Pictures and the spinner.
    auto *pictures = new Panel(body);
    auto *pictureRow = new QHBoxLayout(pictures);
    pictureRow->addWidget(new AppImage(AppImageOptions{.width = 60, .backgroundColor = AppColors::primaryColorTwo()},
                                       pictures));
    pictureRow->addWidget(new AppImage(AppImageOptions{.imagePath = AppImages::add,
                                                       .width = 30,
                                                       .circle = true,
                                                       .padding = QMargins(6, 6, 6, 6),
                                                       .color = AppColors::white(),
                                                       .backgroundColor = AppColors::primaryColorLight()},
                                       pictures));
    pictureRow->addWidget(new AppLoading(30, pictures));
    pictureRow->addStretch(1);
    grid->addWidget(pictures, 1, 0, 1, 2);
    grid->setRowStretch(2, 1);
    column->addWidget(body, 1);

    build();
    // Offers a newer version without holding the screen up.
    VersionCheck::checkVersion(this, true);
}

bool HomeScreen::userHasShift()
{
    const auto &session = AppGlobals::currentUser;
    return session && session->user && session->user->shiftId;
}

void HomeScreen::askForShift()
{
    // After every build while the cashier has no open shift; a dialog
    // already showing makes this a no-op.
    QPointer<HomeScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible() && !userHasShift())
            openShift(self, true);
    });
}

void HomeScreen::signOut()
{
    // A holder of its own for the purpose, as every sign-out place does.
    auto *login = new LoginCubit;
    login->logout(this).then(QtFuture::Launch::Sync, [login](QFuture<void>) {
        login->close();
        login->deleteLater();
    });
}

void HomeScreen::showEvent(QShowEvent *event)
{
    BuildableWidget::showEvent(event);
    askForShift();
}

void HomeScreen::build()
{
    if (isVisible())
        askForShift();
    QPalette p = _bar->palette();
    p.setColor(QPalette::Window, themeOf(this).appBarBackgroundColor);
    _bar->setPalette(p);
}
