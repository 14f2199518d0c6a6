#pragma once

#include <QList>
#include <functional>

#include "ui/helper/rebuild.h"

class AppButton;
class AppCard;
class DrawerCubit;

// The common frame of the back-office body screens: a card with the
// translated title and the body, and, only with a save action, a row of a
// save button (a spinner while loading) and a cancel button that returns
// the home screen to its sales view, each a fifth of the window wide.
class Temp : public BuildableWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString title;                    // locale key
        QList<QWidget *> body;            // taken over
        std::function<void()> onSave;     // none: no buttons
        QString saveText = QStringLiteral("save");
        bool isLoading = false;
        // Returns the home screen to its sales view (the drawer's screen
        // switch); without it only cancelled() is emitted.
        std::function<void()> onCancel;
    };

    explicit Temp(Options options, QWidget *parent = nullptr);

    // The frame filling a body screen, `margin` pixels inside it. Without an
    // onCancel of its own, cancel returns the home screen to its sales view
    // through `drawer` (may be null).
    static Temp *fill(QWidget *screen, DrawerCubit *drawer, Options options, int margin = 0);
    // `body` in a frameless scroll area, for a body taller than the window.
    static QWidget *scrolling(QWidget *body);

    void setLoading(bool loading);
    AppButton *saveButton() const { return _save; }
    AppButton *cancelButton() const { return _cancel; }

Q_SIGNALS:
    void cancelled();

protected:
    void build() override;

private:
    Options _options;
    AppCard *_card;
    AppButton *_save = nullptr;
    AppButton *_cancel = nullptr;
};
