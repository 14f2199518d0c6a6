#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class SizesCubit;
class QGridLayout;
class QHBoxLayout;

// Page 1 of the tailoring editor: four part cards (collar, pocket, sleeve,
// jezo), each showing its chosen picture above its label; once a part is
// tapped, the pictures of that part below, the chosen one framed green.
class PartsStep : public QWidget
{
    Q_OBJECT
public:
    explicit PartsStep(SizesCubit *sizes, QWidget *parent = nullptr);

    const QList<QWidget *> &partCards() const { return _partCards; }
    const QList<QWidget *> &pictureCards() const { return _pictureCards; }

private:
    void rebuild();

    QPointer<SizesCubit> _sizes;
    QHBoxLayout *_parts;
    QGridLayout *_pictures;
    QList<QWidget *> _partCards;
    QList<QWidget *> _pictureCards;
};
