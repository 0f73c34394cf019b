// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/heldstartmessages.h"

#include <utility>
#include <vector>

#include <unistd.h>

#include <QByteArray>

namespace {

struct HeldMessage {
    QtMsgType type;
    // The toolkit's categories and source places are string literals, which outlive the message.
    const char* category;
    const char* file;
    int line;
    const char* function;
    QString text;
};

struct Held {
    QByteArray fatalText;
    int status = 0;
    QtMessageHandler previous = nullptr;
    std::vector<HeldMessage> messages;
};

Held* g_held = nullptr;

void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        const QByteArray& said = g_held->fatalText;
        for (qsizetype written = 0; written < said.size();) {
            const ssize_t n = ::write(STDERR_FILENO, said.constData() + written, static_cast<std::size_t>(said.size() - written));
            if (n <= 0)
                break;
            written += n;
        }
        ::_exit(g_held->status);
    }
    g_held->messages.push_back({type, context.category, context.file, context.line, context.function, text});
}

} // namespace

HeldStartMessages::HeldStartMessages(const QString& fatalText, int status)
{
    g_held = new Held{fatalText.toUtf8(), status, nullptr, {}};
    g_held->previous = qInstallMessageHandler(Hold);
}

HeldStartMessages::~HeldStartMessages()
{
    qInstallMessageHandler(g_held->previous);
    for (const HeldMessage& message : g_held->messages) {
        const QMessageLogContext context(message.file, message.line, message.function, message.category);
        qt_message_output(message.type, context, message.text);
    }
    delete std::exchange(g_held, nullptr);
}
