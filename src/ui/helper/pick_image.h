#pragma once

#include <QFuture>
#include <QString>
#include <optional>

class QWidget;

// Lets the cashier choose one picture file. Gives its path, or none when the
// choice is cancelled (callers then keep their previous picture).
QFuture<std::optional<QString>> pickImage(QWidget *parent = nullptr);
