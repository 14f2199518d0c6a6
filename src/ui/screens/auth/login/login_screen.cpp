#include "ui/screens/auth/login/login_screen.h"

#include <QVBoxLayout>

#include "core/cubit/language/language_cubit.h"
#include "core/utils/app_globals.h"
#include "ui/helper/bloc_provider.h"
#include "ui/widgets/app_text.h"

namespace {
// "English" while the interface is English, "العربية" otherwise (literal texts).
class LanguageSwitch : public AppText
{
public:
    explicit LanguageSwitch(QWidget *parent) : AppText(AppTextOptions{.size = Length::sp(10)}, parent)
    {
        setCursor(Qt::PointingHandCursor);
        setOnTap([this] {
            if (auto *language = BlocProvider::of<LanguageCubit>(this))
                language->changeLanguage();
        });
        build();
    }

protected:
    void build() override
    {
        restyle([](AppTextOptions &o) {
            o.text = AppGlobals::currentLanguage == QLatin1String("en") ? QStringLiteral("English")
                                                                         : QStringLiteral("العربية");
        });
    }
};
} // namespace

LoginScreen::LoginScreen(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new LanguageSwitch(this), 0, Qt::AlignLeading | Qt::AlignTop);
    layout->addStretch(1);
    layout->addWidget(new AppText(AppTextOptions{.translation = QStringLiteral("welcome_back"),
                                                 .size = Length::sp(15),
                                                 .fontWeight = 700,
                                                 .textAlign = Qt::AlignCenter},
                                  this),
                      0, Qt::AlignCenter);
    layout->addWidget(new AppText(AppTextOptions{.translation = QStringLiteral("login_msg"),
                                                 .size = Length::sp(10),
                                                 .textAlign = Qt::AlignCenter,
                                                 .maxLines = 3,
                                                 .height = Length(1.5)},
                                  this),
                      0, Qt::AlignCenter);
    layout->addStretch(2);
}
