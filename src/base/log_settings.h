#pragma once

// Turns the program's debug categories on when the settings ask for it
// ("debug_log" / ZORVI_DEBUG_LOG=1); they are off otherwise. Called once at
// start-up by both roles.
void applyLogSettings();
