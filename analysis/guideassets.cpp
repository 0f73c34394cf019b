// SPDX-License-Identifier: GPL-3.0-or-later

// Writes into the given folder what the user's guide takes from the analysis
// window's own code at build time: each circuit's drawing, esquema-NAME.png,
// and the list of the table's quantities with their definitions,
// definiciones.md, so that the help shows the same drawing and the same words.

#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>

#include "analysis/quantitiestable.h"
#include "analysis/schematic.h"
#include "thyristor/circuit.h"

namespace {

// A text as Markdown reads it back: its punctuation of Markdown escaped.
QString Escaped(const QString& text)
{
    static const QRegularExpression special(QStringLiteral(R"(([\\`*_\[\]<>#|~]))"));
    QString escaped = text;
    return escaped.replace(special, QStringLiteral(R"(\\1)"));
}

QString DefinitionsMarkdown()
{
    QString markdown;
    QString group;
    for (const analysis::QuantityDefinition& quantity : analysis::QuantityDefinitions()) {
        if (quantity.group != group) {
            group = quantity.group;
            markdown += QStringLiteral("\n**%1**\n\n").arg(Escaped(group));
        }
        const QString unit = quantity.unit.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(Escaped(quantity.unit));
        markdown += QStringLiteral("- **%1**%2 — %3\n").arg(Escaped(quantity.name), unit, Escaped(quantity.definition));
    }
    return markdown;
}

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("uso: guideassets CARPETA\n", stderr);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (const thyristor::Kind kind : thyristor::kKinds) {
        analysis::Schematic schematic(nullptr);
        // As the window first draws it: E where the circuit admits one, no added diode.
        schematic.SetCircuit(kind, false, kind != thyristor::Kind::AcController);
        schematic.resize(schematic.sizeHint());
        // The drawing without the line along its bottom, which says nothing before an analysis.
        const auto* reading = schematic.findChild<QLabel*>(QStringLiteral("conduction"));
        const int height = schematic.height() - (reading ? reading->height() : 0);
        const QString name = QStringLiteral("esquema-%1.png").arg(QString::fromUtf8(thyristor::KindName(kind)));
        if (!schematic.grab(QRect(0, 0, schematic.width(), height)).save(folder.filePath(name))) {
            std::fprintf(stderr, "guideassets: no se pudo escribir %s\n", qPrintable(folder.filePath(name)));
            return 1;
        }
    }
    if (!Write(folder.filePath(QStringLiteral("definiciones.md")), DefinitionsMarkdown().toUtf8())) {
        std::fputs("guideassets: no se pudo escribir definiciones.md\n", stderr);
        return 1;
    }
    return 0;
}
