#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLayout>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTextEdit>
#include <algorithm>
#include <cmath>

#include "ui/widgets/app_button.h"
#include "ui/widgets/app_image.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/dialog_frame.h"
#include "ui/widgets/floating_bar.h"

// What a person would find wrong with the layout of a part of the window:
// a text field too low for a line of its text, a text cut off without an
// ellipsis (a button's caption or a question cut at all), a control outside
// the window or cut by its container, a control another widget lies over,
// a field whose colour cannot be told from the card around it, a table whose
// columns do not fit or carry no heading, a control too small to aim at,
// a button whose caption is much smaller than the texts around it. Each fault is one line naming the
// widget by its class, object name and text.
class LayoutFaults
{
public:
    LayoutFaults(QWidget *window, QWidget *scope) : _window(window), _scope(scope) {}

    QStringList find()
    {
        _picture = _window->grab().toImage();
        _scale = _picture.width() / double(std::max(1, _window->width()));
        QList<QWidget *> all{_scope};
        all += _scope->findChildren<QWidget *>();
        for (QWidget *w : all) {
            if (!shown(w))
                continue;
            if (inside<QComboBox>(w) || inside<QAbstractSpinBox>(w))
                continue; // the inner parts of a composite control are checked with it
            checkInput(w);
            checkText(w);
            checkLanguage(w);
            checkPicture(w);
            checkTable(w);
            if (isControl(w))
                checkPlace(w);
        }
        checkCaptionSizes(all);
        checkCaptionRoom(all);
        notShownPictures(all);
        _faults.removeDuplicates();
        return _faults;
    }

    // A notice on an Arabic screen speaks Arabic, a reply's message included.
    static QStringList noticeLanguageFaults(QWidget *window)
    {
        QStringList faults;
        for (const FloatingBar *bar : window->findChildren<FloatingBar *>())
            if (bar->isVisible() && window->layoutDirection() == Qt::RightToLeft && untranslated(bar->text()))
                faults << QStringLiteral("English notice on an Arabic screen: \"%1\"").arg(bar->text());
        return faults;
    }

    // Two notices shown at once must not lie over each other, and speak the screen's language.
    static QStringList noticeFaults(QWidget *window)
    {
        QStringList faults = noticeLanguageFaults(window);
        QList<FloatingBar *> bars;
        for (FloatingBar *bar : window->findChildren<FloatingBar *>())
            if (bar->isVisible())
                bars << bar;
        for (int i = 0; i < bars.size(); ++i)
            for (int j = i + 1; j < bars.size(); ++j)
                if (bars[i]->restingGeometry().intersects(bars[j]->restingGeometry()))
                    faults << QStringLiteral("notices overlap: \"%1\" and \"%2\"").arg(bars[i]->text(), bars[j]->text());
        return faults;
    }

    static QString describe(const QWidget *w)
    {
        QString text;
        if (const auto *l = qobject_cast<const QLabel *>(w))
            text = l->text();
        else if (const auto *e = qobject_cast<const QLineEdit *>(w))
            text = e->text().isEmpty() ? e->placeholderText() : e->text();
        else if (const auto *b = qobject_cast<const QAbstractButton *>(w))
            text = b->text();
        else if (const auto *c = qobject_cast<const QComboBox *>(w))
            text = c->currentText();
        else if (const auto *t = qobject_cast<const AppText *>(w))
            text = t->buildText();
        else if (const auto *line = qobject_cast<const AppTextLine *>(w))
            text = line->text();
        else if (const auto *button = qobject_cast<const AppButton *>(w->parentWidget()); button && button->caption())
            text = button->caption()->buildText();
        QString name = QString::fromLatin1(w->metaObject()->className());
        // The nearest widget of the program's own and the nearest object name say where it is.
        for (const QWidget *p = w->parentWidget(); p && name.startsWith(QLatin1Char('Q')); p = p->parentWidget())
            if (const QString owner = QString::fromLatin1(p->metaObject()->className()); !owner.startsWith(QLatin1Char('Q'))) {
                name += QStringLiteral(" in ") + owner;
                break;
            }
        for (const QWidget *p = w; p; p = p->parentWidget())
            if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_"))) {
                name += QLatin1Char('#') + p->objectName();
                break;
            }
        return text.isEmpty() ? name : name + QStringLiteral(" \"") + text.left(40) + QLatin1Char('"');
    }

private:
    bool shown(QWidget *w) const { return w == _window || (w->isVisibleTo(_window) && w->isVisible()); }

    template <typename T>
    static bool inside(const QWidget *w)
    {
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            if (qobject_cast<T *>(p))
                return true;
        return false;
    }

    QRect inWindow(const QWidget *w) const { return QRect(w->mapTo(_window, QPoint(0, 0)), w->size()); }

    // Whether an ancestor scrolls the widget (it may then lie partly out of view).
    bool scrolled(const QWidget *w) const
    {
        for (QWidget *p = w->parentWidget(); p && p != _window; p = p->parentWidget())
            if (auto *area = qobject_cast<QAbstractScrollArea *>(p->parentWidget()); area && area->viewport() == p)
                return true;
        return false;
    }

    // The part of the widget that its ancestors and the window leave in view.
    QRect visiblePart(const QWidget *w) const
    {
        QRect r = inWindow(w);
        for (QWidget *p = w->parentWidget(); p && p != _window; p = p->parentWidget())
            r &= inWindow(p);
        return r & _window->rect();
    }

    static bool isControl(const QWidget *w)
    {
        if (qobject_cast<const QScrollBar *>(w))
            return false;
        if (qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w) ||
            qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w) ||
            qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w))
            return true;
        if (const auto *text = qobject_cast<const AppText *>(w); text && text->options().onTap)
            return true;
        return w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor;
    }

    void fault(const QWidget *w, const QString &what) { _faults << describe(w) + QStringLiteral(": ") + what; }

    // ---- Text fields: one line of their text fits, and they stand out from the card ----
    void checkInput(QWidget *w)
    {
        int available = -1;
        QFontMetrics metrics = w->fontMetrics();
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            if (!edit->isEnabled() && edit->text().isEmpty())
                return;
            const QMargins text = edit->textMargins();
            const int frame = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
            available = edit->contentsRect().height() - text.top() - text.bottom() - 2 * frame;
        } else if (auto *plain = qobject_cast<QPlainTextEdit *>(w)) {
            available = plain->viewport()->height();
        } else if (auto *rich = qobject_cast<QTextEdit *>(w)) {
            available = rich->viewport()->height();
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
            available = field.height();
            const QString current = combo->currentText();
            if (!current.isEmpty() && metrics.horizontalAdvance(current) > field.width() + 1)
                fault(w, QStringLiteral("shows its choice cut (%1 of %2 px)").arg(field.width()).arg(metrics.horizontalAdvance(current)));
        } else {
            return;
        }
        if (available < metrics.height() - 2)
            fault(w, QStringLiteral("input %1 px high for a %2 px line of text").arg(available).arg(metrics.height()));
        checkContrast(w);
    }

    // The field's box: the widget itself, or the ancestor that holds only it.
    QWidget *fieldBox(QWidget *input) const
    {
        QWidget *box = input;
        for (QWidget *p = input->parentWidget(); p && p != _scope; p = p->parentWidget()) {
            int inputs = 0;
            for (QWidget *c : p->findChildren<QWidget *>())
                if (c->isVisibleTo(p) && (qobject_cast<QLineEdit *>(c) || qobject_cast<QComboBox *>(c) ||
                                          qobject_cast<QPlainTextEdit *>(c) || qobject_cast<QTextEdit *>(c)) &&
                    !inside<QComboBox>(c))
                    ++inputs;
            if (inputs != 1 || p->height() > input->height() * 3 + 20)
                break;
            box = p;
        }
        return box;
    }

    QColor pixel(QPoint at) const
    {
        const QPoint p(int(at.x() * _scale), int(at.y() * _scale));
        return _picture.rect().contains(p) ? _picture.pixelColor(p) : QColor();
    }

    // Lightness in CIE L* (0 black .. 100 white), how people see a grey.
    static double lightness(const QColor &c)
    {
        const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        const double y = 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
        return y > 216.0 / 24389 ? 116 * std::cbrt(y) - 16 : y * 24389.0 / 27;
    }

    // Whether the box stands out from what surrounds it: its fill, or a
    // border along its edge, differs in lightness from just outside.
    bool standsOut(const QRect &r) const
    {
        if (r.width() < 12 || r.height() < 8 || !_window->rect().contains(r))
            return false;
        const int y = r.center().y();
        const int x = r.center().x();
        QList<QColor> out{pixel({r.left() - 3, y}), pixel({r.right() + 3, y}), pixel({x, r.top() - 3}), pixel({x, r.bottom() + 3})};
        // The fill near the start and end (clear of the text in the middle), and the edge band where a border runs.
        QList<QColor> in{pixel({r.left() + 4, y}), pixel({r.right() - 4, y})};
        for (int d = 0; d <= 2; ++d)
            in << pixel({r.left() + d, y}) << pixel({r.right() - d, y}) << pixel({x, r.top() + d}) << pixel({x, r.bottom() - d});
        for (const QColor &o : out)
            for (const QColor &i : in)
                if (o.isValid() && i.isValid() && std::abs(lightness(o) - lightness(i)) >= minimumLightnessStep)
                    return true;
        return false;
    }

    void checkContrast(QWidget *input)
    {
        // The field itself or any box around it that holds only it.
        QWidget *outer = fieldBox(input);
        for (QWidget *box = input; box; box = box->parentWidget()) {
            if (standsOut(inWindow(box)))
                return;
            if (box == outer)
                break;
        }
        fault(input, QStringLiteral("cannot be told from the card around it"));
    }

    // ---- Texts: shown whole (a label may end in an ellipsis; a button's caption may not) ----
    void checkText(QWidget *w)
    {
        static const QString ellipsis(QChar(0x2026));
        if (auto *label = qobject_cast<QLabel *>(w)) {
            if (label->text().isEmpty() || label->textFormat() == Qt::RichText || label->text().contains(ellipsis))
                return;
            const QSize need = label->wordWrap() ? QSize(0, label->heightForWidth(label->width())) : label->sizeHint();
            if (need.width() > label->width() + 1 || need.height() > label->height() + 1)
                fault(w, QStringLiteral("text cut: needs %1x%2, has %3x%4")
                             .arg(need.width()).arg(need.height()).arg(label->width()).arg(label->height()));
            return;
        }
        if (auto *line = qobject_cast<AppTextLine *>(w)) {
            if (line->text().isEmpty())
                return;
            if (line->sizeHint().height() > line->height() + 1)
                fault(w, QStringLiteral("text cut: %1 px high for %2").arg(line->height()).arg(line->sizeHint().height()));
            // Its box may clip it where no ellipsis shows.
            const QRect seen = visiblePart(w);
            if (!scrolled(w) && !seen.isEmpty() && seen.width() + 1 < std::min(line->sizeHint().width(), w->width()))
                fault(w, QStringLiteral("text cut by its container: %1 of %2 px in view").arg(seen.width()).arg(line->sizeHint().width()));
            const bool caption = inside<AppButton>(w);
            const QStringList shown = line->visibleLines();
            const QStringList whole = line->text().split(QLatin1Char('\n')).mid(0, shown.size());
            if (caption && shown != whole)
                fault(w, QStringLiteral("button caption cut to \"%1\"").arg(shown.join(QLatin1Char(' '))));
            // Elsewhere an ellipsis may shorten a text, but not to a stub of
            // it, never a number or a code (a barcode cut is none), and not in
            // a dialog that could be wider.
            for (qsizetype i = 0; !caption && i < shown.size() && i < whole.size(); ++i) {
                if (shown[i] == whole[i])
                    continue;
                if ((shown[i].size() - 1) * 2 < whole[i].size())
                    fault(w, QStringLiteral("text cut to \"%1\"").arg(shown[i]));
                else if (isCode(whole[i]))
                    fault(w, QStringLiteral("number or code cut to \"%1\"").arg(shown[i]));
                else if (const int more = dialogRoomFor(line, whole[i]); more > 0)
                    fault(w, QStringLiteral("text cut to \"%1\" in a dialog the window leaves %2 px more room")
                                 .arg(shown[i]).arg(more));
            }
            return;
        }
        if (auto *button = qobject_cast<QAbstractButton *>(w); button && !button->text().isEmpty()) {
            const QSize need = button->sizeHint();
            if (need.width() > button->width() + 1 || need.height() > button->height() + 1)
                fault(w, QStringLiteral("caption cut: needs %1x%2, has %3x%4")
                             .arg(need.width()).arg(need.height()).arg(button->width()).arg(button->height()));
        }
    }

    // Digits with their separators and at most a short prefix ("inv-1043", "6280000010023").
    static bool isCode(const QString &text)
    {
        static const QRegularExpression code(QStringLiteral("^[A-Za-z]{0,4}[-#]?[0-9][0-9.,:/\\-]*$"));
        return code.match(text.trimmed()).hasMatch();
    }

    // How much wider the dialog around the line could grow within the
    // window to show the text whole; 0 when it cannot, or lies in none.
    int dialogRoomFor(const AppTextLine *line, const QString &text) const
    {
        const QWidget *card = nullptr;
        for (const QWidget *p = line->parentWidget(); p && p != _window; p = p->parentWidget())
            if (qobject_cast<const DialogFrame *>(p->parentWidget()))
                card = p;
        if (!card)
            return 0;
        const int missing = line->fontMetrics().horizontalAdvance(text) - line->width();
        const int room = _window->width() - card->width() - 2 * minimumDialogSide;
        return missing > 0 && room >= missing ? room : 0;
    }

    // An Arabic screen speaks Arabic: a text of words in Latin letters and
    // none in Arabic ones was left untranslated, and so was a currency code
    // in Latin letters. Names of the program are the same in both.
    void checkLanguage(QWidget *w)
    {
        if (_window->layoutDirection() != Qt::RightToLeft || inside<QLineEdit>(w))
            return;
        QString text;
        if (auto *label = qobject_cast<QLabel *>(w))
            text = label->text();
        else if (auto *line = qobject_cast<AppTextLine *>(w))
            text = line->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            text = button->text();
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            text = edit->text().isEmpty() ? edit->placeholderText() : QString();
        if (untranslated(text))
            fault(w, QStringLiteral("English on an Arabic screen: \"%1\"").arg(text.left(60).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    }
    // Words in Latin letters and none in Arabic ones, or the store's
    // currency code in Latin letters ("12.00 SAR").
    static bool untranslated(const QString &text)
    {
        static const QRegularExpression currencyCode(QStringLiteral("\\bSAR\\b"));
        if (text.contains(currencyCode))
            return true;
        static const QRegularExpression arabic(QStringLiteral("[\\x{0600}-\\x{06FF}]"));
        static const QRegularExpression word(QStringLiteral("\\b[A-Za-z]{4,}\\b"));
        if (text.isEmpty() || text.contains(QLatin1Char('@')) || text.contains(QLatin1Char('<')) || text.contains(arabic))
            return false;
        QString rest = text;
        rest.remove(QStringLiteral("Zorvi"));
        return word.match(rest).hasMatch();
    }

    // ---- Pictures: shown with the box that holds them ----
    // A picture laid out in a shown box but never shown itself (made again
    // after the box was shown, and left to a later turn of the event loop):
    // the window is drawn with an empty box.
    void notShownPictures(const QList<QWidget *> &all)
    {
        for (QWidget *w : all) {
            auto *picture = qobject_cast<AppImage *>(w);
            QWidget *box = picture ? picture->parentWidget() : nullptr;
            if (!box || !shown(box) || !box->layout() || box->layout()->indexOf(picture) < 0)
                continue;
            if (picture->isHidden() && !picture->testAttribute(Qt::WA_WState_ExplicitShowHide))
                fault(box, QStringLiteral("its picture is not shown"));
        }
    }

    // ---- Pictures: an icon stands out from what lies behind it ----
    void checkPicture(QWidget *w)
    {
        auto *picture = qobject_cast<AppImage *>(w);
        if (!picture || picture->shown() == AppImage::Shown::Loading || w->width() < 8 || w->height() < 8)
            return;
        const QRect r = visiblePart(w);
        if (r.width() < 8 || r.height() < 8)
            return;
        double lightest = 0, darkest = 100;
        for (int i = 0; i <= 12; ++i)
            for (int j = 0; j <= 12; ++j) {
                const QColor c = pixel({r.left() + r.width() * i / 12, r.top() + r.height() * j / 12});
                if (!c.isValid())
                    continue;
                lightest = std::max(lightest, lightness(c));
                darkest = std::min(darkest, lightness(c));
            }
        if (lightest - darkest < minimumLightnessStep)
            fault(w, QStringLiteral("picture %1x%2 cannot be told from what lies behind it").arg(w->width()).arg(w->height()));
    }

    // ---- Tables: the columns fit the view, each has a heading that fits it ----
    void checkTable(QWidget *w)
    {
        auto *table = qobject_cast<QTableView *>(w);
        if (!table || !table->model())
            return;
        QHeaderView *header = table->horizontalHeader();
        if (table->horizontalScrollBar()->isVisible())
            fault(w, QStringLiteral("columns overflow into a sideways scroll bar"));
        if (header->isHidden())
            return;
        const QFontMetrics metrics(header->font());
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int c = 0; c < table->model()->columnCount(); ++c) {
            if (table->isColumnHidden(c) || header->sectionSize(c) == 0)
                continue;
            const QString title = table->model()->headerData(c, Qt::Horizontal).toString();
            if (title.isEmpty()) {
                fault(w, QStringLiteral("column %1 has no heading").arg(c));
                continue;
            }
            if (metrics.horizontalAdvance(title) + 2 * margin > header->sectionSize(c) + 1)
                fault(w, QStringLiteral("heading \"%1\" cut (%2 of %3 px)")
                             .arg(title).arg(header->sectionSize(c)).arg(metrics.horizontalAdvance(title) + 2 * margin));
            // A cell may be shortened with an ellipsis, but not to a stub.
            const QFontMetrics cells(table->font());
            for (int r = 0; r < std::min(table->model()->rowCount(), 5); ++r) {
                const QString text = table->model()->index(r, c).data().toString();
                const QRect cell = table->visualRect(table->model()->index(r, c));
                const QString shown = cells.elidedText(text, Qt::ElideRight, cell.width() - 8);
                if (shown != text && shown.size() < std::min<qsizetype>(6, text.size()))
                    fault(w, QStringLiteral("cell \"%1\" cut to \"%2\"").arg(text, shown));
            }
        }
    }

    // ---- Controls: inside the window, not cut by their container, not covered ----
    void checkPlace(QWidget *w)
    {
        if (w->width() <= 0 || w->height() <= 0) {
            fault(w, QStringLiteral("control has no size"));
            return;
        }
        if (std::min(w->width(), w->height()) < minimumControlSide)
            fault(w, QStringLiteral("control too small to use: %1x%2").arg(w->width()).arg(w->height()));
        const QRect at = inWindow(w);
        const QRect seen = visiblePart(w);
        if (scrolled(w)) {
            if (seen.isEmpty())
                return; // scrolled out of view: the scroll area reaches it
        } else if (seen != at) {
            fault(w, _window->rect().contains(at) ? QStringLiteral("control cut by its container")
                                                  : QStringLiteral("control outside the window"));
            if (seen.isEmpty())
                return;
        }
        QWidget *hit = _window->childAt(seen.center());
        if (!hit || hit == w || w->isAncestorOf(hit))
            return;
        for (QWidget *p = hit; p; p = p->parentWidget())
            if (qobject_cast<FloatingBar *>(p))
                return; // a passing notice
        // A control drawn by a widget that stands in for it (a button's box, a field's row).
        if (hit->isAncestorOf(w) && !isControl(hit))
            return;
        fault(w, QStringLiteral("covered by ") + describe(hit));
    }

    // ---- Captions: a button's words are not much smaller than the texts around them ----
    static int pixelSize(const QWidget *w)
    {
        const QFont f = w->font();
        return f.pixelSize() > 0 ? f.pixelSize() : int(std::lround(f.pointSizeF() * w->logicalDpiY() / 72.0));
    }
    void checkCaptionSizes(const QList<QWidget *> &all)
    {
        QList<int> texts;
        QList<AppTextLine *> captions;
        for (QWidget *w : all) {
            if (!shown(w))
                continue;
            if (auto *line = qobject_cast<AppTextLine *>(w); line && !line->text().isEmpty()) {
                if (inside<AppButton>(w))
                    captions << line;
                else
                    texts << pixelSize(w);
            } else if (auto *label = qobject_cast<QLabel *>(w); label && !label->text().isEmpty()) {
                texts << pixelSize(w);
            }
        }
        if (texts.size() < 3)
            return;
        std::sort(texts.begin(), texts.end());
        const int typical = texts[texts.size() / 2];
        for (AppTextLine *caption : std::as_const(captions))
            if (pixelSize(caption) < typical * minimumCaptionShare)
                fault(caption, QStringLiteral("caption of %1 px beside texts of %2 px").arg(pixelSize(caption)).arg(typical));
    }

    // ---- Buttons: a box set apart from what is around it, its words clear of its edges ----
    void checkCaptionRoom(const QList<QWidget *> &all)
    {
        for (QWidget *w : all) {
            auto *button = qobject_cast<AppButton *>(w);
            if (!button || !shown(button->box()))
                continue;
            QWidget *box = button->box();
            // A button with its caption in the middle is an action to press
            // (a row of a settings list, caption at its start, may blend in).
            const QList<AppTextLine *> words = box->findChildren<AppTextLine *>();
            const bool action = words.size() == 1
                && std::abs(words[0]->mapTo(box, words[0]->rect().center()).x() - box->width() / 2) <= 3;
            if (action && button->buttonColor().alpha() == 255 && !standsOut(inWindow(box)))
                fault(button, QStringLiteral("button cannot be told from what is around it"));
            for (AppTextLine *line : box->findChildren<AppTextLine *>()) {
                if (!shown(line) || line->text().isEmpty() || line->text().contains(QLatin1Char('\n')))
                    continue;
                // Only a line that hugs its text tells where the words end.
                const int words = line->fontMetrics().horizontalAdvance(line->text());
                if (line->width() > words + 4)
                    continue;
                const QRect at(line->mapTo(box, QPoint(0, 0)), line->size());
                const int room = std::min(at.left(), box->width() - 1 - at.right());
                if (room < minimumCaptionRoom)
                    fault(line, QStringLiteral("caption %1 px from its button's edge").arg(room));
            }
        }
    }

public:
    static constexpr double minimumLightnessStep = 9.0;
    // The least room between a caption and its button's edges.
    static constexpr int minimumCaptionRoom = 3;
    // Smaller than this a control cannot be aimed at with a mouse.
    static constexpr int minimumControlSide = 12;
    static constexpr double minimumCaptionShare = 0.6;
    // The least blank a dialog keeps to each side of the window.
    static constexpr int minimumDialogSide = 10;

private:
    QWidget *_window;
    QWidget *_scope;
    QImage _picture;
    double _scale = 1;
    QStringList _faults;
};
