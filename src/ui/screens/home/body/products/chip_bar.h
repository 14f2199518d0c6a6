#pragma once

#include <QFont>

class QListWidget;

// The look shared by the category bar and the tables' section bar: one row
// of rounded chips, scrolled sideways, the chosen one in the selected colour.
namespace ChipBar {

// Item data role: whether the chip is the chosen one.
inline constexpr int selectedRole = 0x0100 + 1; // Qt::UserRole + 1

// The chips' text font.
QFont font();

// Lays the list out as a chip row and paints its items as chips.
void setUp(QListWidget *bar);

} // namespace ChipBar
