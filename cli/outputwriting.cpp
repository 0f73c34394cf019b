// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/outputwriting.h"

#include <cerrno>
#include <optional>

#include <fcntl.h>

#include "cli/outputpath.h"
#include "output/nativepath.h"
#include "output/savefile.h"

namespace cli {

namespace {

// The failure of a write to a reader that went away (`… | head`) is the
// reader's choice, not something to report.
bool ReaderWentAway(QIODevice& device)
{
    const auto* stream = qobject_cast<output::DescriptorDevice*>(&device);
    return stream && stream->errorNumber() == EPIPE;
}

} // namespace

void Write(QIODevice& device, const QString& text)
{
    device.write(text.toUtf8());
}

// Whole or not at all: a closed standard output is never opened (see StandardStreams).
bool WriteWhole(QIODevice& device, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return device.isOpen() && device.write(bytes) == bytes.size();
}

// Says why the standard output took no more, unless its reader chose to stop.
void ReportStandardOutput(QIODevice& out, QIODevice& err)
{
    if (ReaderWentAway(out))
        return;
    const QString reason = out.isOpen() ? out.errorString() : QStringLiteral("está cerrada");
    Write(err, QStringLiteral("No se pudo escribir en la salida estándar: %1\n").arg(reason));
}

// One output of a batch run: `toStream` writes it to an open stream (the
// standard output for «-») and says whether it could; `toFile` saves it
// atomically or throws SaveError.
bool WriteOutput(const QString& path, QIODevice& out, QIODevice& err,
                 const std::function<bool(QIODevice&)>& toStream,
                 const std::function<void(const QString&)>& toFile)
{
    if (const std::optional<int> stream = OpenStream(path)) {
        output::DescriptorDevice other(*stream);
        QIODevice& device = *stream == 1 ? out : (*stream == 2 ? err : other);
        if (device.isOpen() && toStream(device))
            return true;
        if (*stream == 1)
            ReportStandardOutput(out, err);
        else if (!ReaderWentAway(device))
            Write(err, QStringLiteral("No se pudo escribir el archivo «%1»: %2\n").arg(output::DisplayPath(path), device.errorString()));
        return false;
    }
    try {
        toFile(path);
        return true;
    } catch (const output::SaveError& error) {
        Write(err, QString::fromStdString(error.what()) + QLatin1Char('\n'));
        return false;
    }
}

StandardStreams::StandardStreams()
{
    const int outMode = fcntl(STDOUT_FILENO, F_GETFL);
    if (outMode == -1 || (outMode & O_ACCMODE) == O_RDONLY)
        out.close();
}

} // namespace cli
