// SPDX-License-Identifier: GPL-3.0-or-later

#include "output/descriptordevice.h"

#include <cerrno>

#include <unistd.h>

#include "output/systemerror.h"

namespace output {

DescriptorDevice::DescriptorDevice(int descriptor, QObject* parent)
    : QIODevice(parent)
    , m_descriptor(descriptor)
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 DescriptorDevice::readData(char* /*data*/, qint64 /*maxSize*/)
{
    return -1;
}

qint64 DescriptorDevice::writeData(const char* data, qint64 size)
{
    if (m_errorNumber != 0)
        return -1;
    qint64 written = 0;
    while (written < size) {
        const ssize_t n = ::write(m_descriptor, data + written, static_cast<std::size_t>(size - written));
        if (n > 0) {
            written += n;
        } else if (n == 0 || errno != EINTR) {
            m_errorNumber = n == 0 ? EIO : errno; // taking nothing would otherwise go on for ever
            setErrorString(SystemErrorText(m_errorNumber));
            return -1;
        }
    }
    return written;
}

} // namespace output
