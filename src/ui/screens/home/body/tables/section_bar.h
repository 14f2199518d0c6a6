#pragma once

#include <QListWidget>

class Session;
class TablesCubit;

// The section bar of the tables view: the "all" chip and one chip per
// section, drawn by a delegate (no widget per chip). A tap chooses the section.
class SectionBar : public QListWidget
{
    Q_OBJECT
public:
    SectionBar(const Session &session, TablesCubit *tables, QWidget *parent);

    // Rebuilds the chips from the holder (texts follow the language).
    void refresh();

protected:
    bool event(QEvent *event) override;

private:
    const Session &_session;
    TablesCubit *_tables;
};
