#pragma once

#include <QFuture>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/cubit/home/invoice/sizes_cubit.h"
#include "core/model/tailoring/size.h"

class AppButton;
class Session;
class PartsStep;
class QStackedWidget;
class QVariantAnimation;
class SizesStep;

// The two-page editor of one measurement set: a page indicator (two bars,
// the active one sliding in the accent colour), page 0 measurements and
// page 1 garment parts, and the buttons "previous" (page 1), "next" (page 0)
// and "finish" (page 1), which saves through the holder.
class SizesAndParts : public QWidget
{
    Q_OBJECT
public:
    SizesAndParts(SizesCubit *sizes, std::optional<Size> selectedSize, QWidget *parent = nullptr);

    SizesCubit *sizes() const { return _sizes; }
    SizesStep *sizesStep() const { return _sizesStep; }
    PartsStep *partsStep() const { return _partsStep; }
    QStackedWidget *pages() const { return _pages; }
    AppButton *nextButton() const { return _next; }
    AppButton *finishButton() const { return _finish; }
    QWidget *indicator() const { return _indicator; }

private:
    void followStep();

    QPointer<SizesCubit> _sizes;
    std::optional<Size> _selectedSize;
    QWidget *_indicator;
    QVariantAnimation *_slide;
    double _dot = 0;
    QStackedWidget *_pages;
    SizesStep *_sizesStep;
    PartsStep *_partsStep;
    AppButton *_previous;
    AppButton *_next;
    AppButton *_finish;
};

// Opens the editor over the context's window for a set of the cart customer
// (the InvoiceCubit above the context): the given set to change, or a new
// one. Completes when it closes (saved, or dismissed).
QFuture<void> clothSizesParts(Session &session, QWidget *context,
                              const std::optional<Size> &selectedSize = std::nullopt);
