#pragma once

// Loads the shipped fonts (assets/fonts) once per process and maps the
// style family "RB" (and the text-field family "Cairo") onto them. No font
// is fetched at run time. Returns false when a font file is missing.
namespace AppFonts {
bool load();
}
