/*
 * Lays out a centred message with a retry button under it and sends the button's tap to
 * tryAgain(). The flag stored at construction is the one piece of state, and it alone decides how
 * the page is left.
 */
#include "ui/widgets/network_error_screen.h"

#include <QVBoxLayout>

#include "ui/helper/navigator.h"
#include "ui/resources/app_colors.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_text.h"

NetworkErrorScreen::NetworkErrorScreen(bool shownAsRoute, QWidget *parent) : QWidget(parent), _shownAsRoute(shownAsRoute)
{
    auto *layout = new QVBoxLayout(this);
    // This stretch and the equal one at the end share the spare height, which keeps the text and
    // button in the middle.
    layout->addStretch(1);
    layout->addWidget(new AppText(AppTextOptions{.translation = QStringLiteral("networkError"),
                                                 .size = Length::sp(20),
                                                 .textAlign = Qt::AlignCenter},
                                  this),
                      0, Qt::AlignCenter);
    layout->addSpacing(Length::h(50).rounded());
    layout->addWidget(new AppButton(AppColors::primaryColorLight(),
                                    AppButtonOptions{.translation = QStringLiteral("tryAgain"),
                                                     .fontSize = Length::sp(20),
                                                     .width = Length::w(300),
                                                     .height = Length::h(30),
                                                     .onTap = [this] { tryAgain(); }},
                                    this),
                      0, Qt::AlignCenter);
    layout->addStretch(1);
}

void NetworkErrorScreen::tryAgain()
{
    // Nothing here checks the flag against how the page was really opened, so the caller has to
    // construct it with the matching value.
    if (_shownAsRoute)
        pop();
    else
        popALlAndPushPage(this);
}
