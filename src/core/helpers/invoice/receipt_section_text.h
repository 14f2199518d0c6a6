#pragma once

#include <QString>

// HTML printouts (connection and test receipts, today's sales) for the
// headless browser. Every text from outside is escaped before it joins the
// page, so a name can never add markup or a script.
class ReceiptSectionText
{
public:
    // A centred paragraph.
    void addText(const QString &text);
    // One line: the left text at the left edge, the right text at the right.
    void addLeftRightText(const QString &left, const QString &right);
    // count line breaks, or dashed rules.
    void addSpacer(int count = 1, bool useDashed = false);
    // A centred PNG picture (Base64 of its bytes), 200 px wide.
    void addImage(const QString &base64Png);

    // The complete page: fixed style sheet, a 576 px body and the fragments.
    QString content() const;

private:
    QString _html;
};
