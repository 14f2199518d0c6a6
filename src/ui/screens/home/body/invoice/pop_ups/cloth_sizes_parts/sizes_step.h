#pragma once

#include <QList>
#include <QWidget>

class SizeChart;
class SizeField;
class SizesCubit;

// Page 0 of the tailoring editor: the set's name and the measurement grid
// (three columns) on one half, the body chart on the other.
class SizesStep : public QWidget
{
    Q_OBJECT
public:
    explicit SizesStep(SizesCubit *sizes, QWidget *parent = nullptr);

    SizeField *nameField() const { return _name; }
    const QList<SizeField *> &measurementFields() const { return _fields; }
    SizeChart *chart() const { return _chart; }

private:
    SizeField *_name;
    QList<SizeField *> _fields;
    SizeChart *_chart;
};
