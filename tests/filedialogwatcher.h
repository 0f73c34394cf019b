// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include "modalwatcher.h"

// Answers the save dialog while a command waits in it: records the name it
// proposed, then chooses `target` (or cancels when it is empty). Confirms
// replacing an existing file, and records and closes any other message box.
class FileDialogWatcher : public QObject {
public:
    explicit FileDialogWatcher(QString target, int pollMs = 20)
        : m_target(std::move(target))
    {
        m_timer.setInterval(pollMs);
        connect(&m_timer, &QTimer::timeout, this, &FileDialogWatcher::Poll);
        m_timer.start();
    }

    QStringList proposed; // the full path each dialog started with
    QStringList captions;
    QList<ModalWatcher::Message> messages;

private:
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (dialog == m_answered) { // it did not take the name; never leave a test hanging
                dialog->reject();
                return;
            }
            m_answered = dialog;
            proposed << dialog->selectedFiles().value(0);
            captions << dialog->windowTitle();
            if (m_target.isEmpty()) {
                dialog->reject();
                return;
            }
            // As if typed into the name field (selectFile leaves a field that has the focus alone).
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(m_target);
            else
                dialog->selectFile(m_target);
            // As its save button does, but after this poll: a timer is not run again while its
            // handler runs, and accepting may ask whether to replace the file.
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (QAbstractButton* replace = box->button(QMessageBox::Yes)) {
                replace->click();
                return;
            }
            messages.append(ModalWatcher::RecordAndClose(box));
        }
    }

    QString m_target;
    QPointer<QFileDialog> m_answered;
    QTimer m_timer;
};
