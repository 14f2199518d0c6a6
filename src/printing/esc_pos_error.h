#pragma once

#include <stdexcept>

// Raised when an ESC/POS stream cannot be made: no capability profile, an
// image that cannot be decoded or encoded. The print job shows its text.
class EscPosError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
