// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>

// Raised when a file or a folder cannot be opened, read or written; its
// text names it and says why, for the error box.
class FileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
