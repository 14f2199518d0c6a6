#pragma once

class QWidget;
class Session;

// Once per run, the first time a home screen shows: when refused sales
// (card sales whose terminal answer is unknown among them), refused
// customers or refused products wait on this machine, the cashier is told
// how many and where they are listed. A card beside the work, not over it.
void tellRefusedAtStart(Session &session, QWidget *home);
