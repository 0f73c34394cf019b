// SPDX-License-Identifier: GPL-3.0-or-later

#include "output/pngwrite.h"

#include <QImage>
#include <QIODevice>

namespace output {

namespace {

// Passes the PNG encoder's bytes on to a device. A failed write is kept for
// the caller, not returned to the encoder: libpng would print an error of its
// own on standard error, where a reader that went away is no error at all.
class PngStream : public QIODevice {
public:
    explicit PngStream(QIODevice& target)
        : m_target(target)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    bool failed() const { return m_failed; }

protected:
    qint64 readData(char* /*data*/, qint64 /*size*/) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        m_failed = m_failed || m_target.write(data, size) != size;
        return size;
    }

private:
    QIODevice& m_target;
    bool m_failed = false;
};

} // namespace

bool WritePng(QIODevice& device, const QImage& image)
{
    PngStream png(device);
    return image.save(&png, "PNG") && !png.failed();
}

} // namespace output
