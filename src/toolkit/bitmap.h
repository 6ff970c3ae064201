// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

class QImage;

class BitmapError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A picture loaded from a Windows bitmap (BMP) file.
class Bitmap {
  public:
    Bitmap();
    ~Bitmap();

    // Raises BitmapError naming the file when it is missing, not a regular
    // file of at most a few megabytes, truncated or not a bitmap; the
    // picture is then left empty.
    void loadFromFile(const std::string& fileName);

    int width() const;
    int height() const;

  private:
    friend class Canvas; // draws the image
    const QImage& image() const;

    std::unique_ptr<QImage> image_;
};
