/*
 * Lays out a body screen as a card that holds the given widgets and, when there is a save action,
 * a centred row with save and cancel. The constructor assembles everything once; build() only
 * sizes the buttons again. fill() puts such a frame into a screen and supplies a default cancel
 * action, while scrolling() wraps a tall body so that the constructor recognises it and gives it
 * the spare height.
 */
#include "ui/screens/home/drawer_screens/widgets/tmp.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/cubit/home/drawer/drawer_cubit.h"

#include "ui/resources/app_colors.h"
#include "ui/resources/size_extension.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_card.h"

namespace {
// Captions as large as the screen's words, the buttons high enough for them.
constexpr Length buttonFont = Length::sp(10);
constexpr Length buttonHeight = Length::h(24);
} // namespace

Temp::Temp(Options options, QWidget *parent) : BuildableWidget(parent), _options(std::move(options))
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    // A scrolling body takes the height the screen has; other bodies keep
    // theirs, the buttons right below them.
    bool stretches = false;
    // A label followed by a scroll area gets the stretch factors 0 and 1, so the spare height goes
    // to the scroll area and the closing stretch below is left out.
    for (QWidget *w : _options.body) {
        const bool scrolls = qobject_cast<QScrollArea *>(w) != nullptr;
        column->addWidget(w, scrolls ? 1 : 0);
        stretches = stretches || scrolls;
    }
    // Without onSave neither button is created and both pointers stay null, which is why
    // setLoading() and build() test them.
    if (_options.onSave) {
        column->addSpacing(12);
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        _save = new AppButton(AppColors::primaryColorLight(),
                              AppButtonOptions{.translation = _options.saveText,
                                               .fontSize = buttonFont,
                                               .height = buttonHeight,
                                               .isLoading = _options.isLoading,
                                               .onTap = _options.onSave},
                              content);
        _cancel = new AppButton(AppColors::deepYellow(),
                                AppButtonOptions{.translation = QStringLiteral("cancel"),
                                                 .fontSize = buttonFont,
                                                 .height = buttonHeight,
                                                 .onTap =
                                                     [this] {
                                                         // The callback runs before the signal, so whoever
                                                         // listens to cancelled() is told after the cancel
                                                         // action has been carried out.
                                                         if (_options.onCancel)
                                                             _options.onCancel();
                                                         Q_EMIT cancelled();
                                                     }},
                                content);
        row->addStretch();
        row->addWidget(_save);
        row->addWidget(_cancel);
        row->addStretch();
        column->addLayout(row);
    }
    // With no scrolling body this stretch takes up the spare height and keeps the content at the
    // top of the card.
    if (!stretches)
        column->addStretch();
    _card = new AppCard(AppCardOptions{.content = content, .fullWidth = true, .title = _options.title}, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_card);
    build();
}

void Temp::setLoading(bool loading)
{
    _options.isLoading = loading;
    if (_save)
        _save->setLoading(loading);
}

void Temp::build()
{
    // A width of 1280 gives buttons of 256; a width of 250 would give 50 and is raised to the
    // minimum of 60.
    const int fifth = std::max(60, MediaQueryValues::width(this) / 5);
    for (AppButton *b : {_save, _cancel})
        if (b)
            b->setFixedWidth(fifth);
}

Temp *Temp::fill(QWidget *screen, DrawerCubit *drawer, Options options, int margin)
{
    // Must happen before the options are moved into the frame below. The weak pointer turns cancel
    // into a plain cancelled() signal when the drawer holder is null or already destroyed.
    if (!options.onCancel)
        options.onCancel = [home = QPointer<DrawerCubit>(drawer)] {
            if (home)
                home->changeScreen(DrawerCubit::homeBodyScreen, 0);
        };
    auto *frame = new Temp(std::move(options), screen);
    // The screen must not have a layout yet, since Qt refuses to install a second one on the same
    // widget.
    auto *outer = new QVBoxLayout(screen);
    outer->setContentsMargins(margin, margin, margin, margin);
    outer->addWidget(frame);
    return frame;
}

QWidget *Temp::scrolling(QWidget *body)
{
    auto *scroll = new QScrollArea;
    // Lets the body follow the size of the viewport; otherwise it would keep its own size inside
    // the scroll area.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(body);
    return scroll;
}
