#pragma once

#include "ui/helper/rebuild.h"

class Session;
class AppImage;
class AppText;

// The language switch of the sign-in screen: the Saudi flag with "العربية"
// while the interface is Arabic, the British flag with "English" while it is
// English; a tap switches the whole interface.
class Language : public BuildableWidget
{
    Q_OBJECT
public:
    // Shows and switches the language of `session`.
    explicit Language(const Session &session, QWidget *parent = nullptr);

    QString flagPath() const;
    QString labelText() const;
    AppText *label() const { return _label; }
    void tap();

protected:
    void build() override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    const Session &_session;
    AppImage *_flag = nullptr;
    AppText *_label = nullptr;
    QString _shownFlag;
};
