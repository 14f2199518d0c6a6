#pragma once

#include <QString>
#include <functional>

// Hands a file to the desktop's opener (xdg-open), which starts the program
// chosen for its kind. The opener runs as a process of its own, never on the
// window's thread; `done` is told on the window's thread whether a program
// took the file: false when the opener is missing or found no program for it.
namespace FileOpener {

void open(const QString &path, std::function<void(bool opened)> done);

// The opener program (tests point it at a stand-in).
void setProgram(const QString &program);

// Replaces the whole opener (tests record the files instead); empty: the program again.
using Opener = std::function<void(const QString &path, std::function<void(bool opened)> done)>;
void setOpener(Opener opener);

} // namespace FileOpener
