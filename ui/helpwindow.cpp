// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/helpwindow.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QFile>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>

namespace ui {

namespace {

QTextBrowser* CreateGuide(QWidget* window)
{
    auto* guide = new QTextBrowser(window);
    guide->setWindowFlag(Qt::Window);
    guide->setObjectName(QStringLiteral("guide"));
    guide->setWindowTitle(QStringLiteral("Guía de uso"));
    guide->setOpenExternalLinks(true);
    guide->resize(760, 680);
    // Always there, as the guide is longer than the window: the text's width
    // stays put, and a section scrolled to stays at the top.
    guide->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Built in from the README's guide, so that both say the same.
    QFile source(QStringLiteral(":/guia.md"));
    if (source.open(QIODevice::ReadOnly))
        guide->setMarkdown(QString::fromUtf8(source.readAll()));
    return guide;
}

// Where the heading's block starts in the document, or 0.
int HeadingTop(const QTextBrowser& guide, const QString& heading)
{
    const QTextDocument& document = *guide.document();
    // Laid out to its end, so that the scroll bar reaches every section.
    document.documentLayout()->documentSize();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() > 0 && block.text() == heading)
            return static_cast<int>(document.documentLayout()->blockBoundingRect(block).top());
    }
    return 0;
}

} // namespace

QAction* CreateHelpAction(QWidget* window)
{
    auto* help = new QAction(QStringLiteral("Ayuda"), window);
    help->setObjectName(QStringLiteral("help"));
    help->setShortcut(QKeySequence::HelpContents);
    window->addAction(help);
    QObject::connect(help, &QAction::triggered, window, [window] { ShowGuide(window, {}); });
    return help;
}

void ShowGuide(QWidget* window, const QString& heading)
{
    auto* guide = window->findChild<QTextBrowser*>(QStringLiteral("guide"), Qt::FindDirectChildrenOnly);
    if (!guide)
        guide = CreateGuide(window);
    guide->show();
    guide->raise();
    guide->activateWindow();
    // Laid out once shown, at the window's width.
    if (!heading.isEmpty())
        guide->verticalScrollBar()->setValue(HeadingTop(*guide, heading));
}

} // namespace ui
