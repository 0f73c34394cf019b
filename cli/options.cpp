// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/options.h"

#include <algorithm>

#include <QStringList>

namespace cli {

namespace {

// Sets up the command line's options, writes the help from them and turns a CSV format's name into
// its value. The options for the plot's fields come from a shared table, and the help asks the
// finished Options object for its list, so names and descriptions are not typed twice there. The
// prose around that list is fixed text and has to be kept in step by hand.
struct CsvFormatName {
    const char* name;
    output::CsvFormat format;
};

// The description of --formato-csv spells out these same names, so a new entry needs that text
// changed as well as the array's size.
constexpr std::array<CsvFormatName, 2> kCsvFormats = {{
    {"normal", output::CsvFormat::Plain},
    {"hoja", output::CsvFormat::Spreadsheet},
}};

} // namespace

Options::Options()
{
    // One option for each table entry, in the table's order, which is also their order in the
    // help. QLatin1String makes one character of each byte, so a UTF-8 accent in the table would
    // come out as two.
    for (const command::FieldEntry<command::FieldTexts>& field : command::kPlotFields)
        fields.append(QCommandLineOption(
            QLatin1String(field.option),
            QStringLiteral("Texto del campo «%1», leído como si se escribiera en él.")
                .arg(QLatin1String(field.caption)),
            QStringLiteral("TEXTO")));
}

// Joins three parts: the usage with the circuits, one line for each option, and the exit statuses
// with examples. The statuses repeat the numbers of ExitStatus, 0 to 6, and must change with them.
QString HelpText(const Options& options, const QString& program)
{
    // arg() runs on this part before the options are appended, so a percent sign and digit in an
    // option's description would stay as written.
    QString text = QStringLiteral("Uso: %1 [opciones]\n\n"
                                  "Estudio de un circuito RL controlado por SCR: grafica la corriente "
                                  "con su ángulo de disparo y de conducción.\n"
                                  "Sin --csv, --png, --analisis, --forma-de-onda, --armonicos ni --informe abre la ventana.\n"
                                  "Los circuitos de --circuito, todos con carga R–L–E (--fem) y vs = Vm·sen(ωt):\n"
                                  "  media-onda  T1 en serie con la carga; con --diodo-libre, un diodo en paralelo con ella\n"
                                  "  puente      puente totalmente controlado: T1 y T2 a α, T3 y T4 a α + 180°; admite\n"
                                  "              --diodo-libre; con E < 0 y α > 90° trabaja como inversor\n"
                                  "  semipuente  puente semicontrolado: T1 (α) y T2 (α + 180°) de cátodo común, D1 y D2\n"
                                  "              de ánodo común; la corriente circula por un tiristor y el diodo de su rama\n"
                                  "  alterna     controlador de alterna: T1 (α) y T2 (α + 180°) en antiparalelo en serie\n"
                                  "              con la carga R–L\n\nOpciones:\n")
                       .arg(program);
    for (const QCommandLineOption& option : options.All()) {
        QStringList names;
        // names() gives bare names, so the hyphens are added here: «h» becomes -h and «help»
        // becomes --help.
        for (const QString& name : option.names())
            names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        QString left = QStringLiteral("  ") + names.join(QStringLiteral(", "));
        // An option without a value name is a plain switch and shows no placeholder.
        if (!option.valueName().isEmpty())
            left += QStringLiteral(" <%1>").arg(option.valueName());
        // leftJustified pads but does not cut. «  -h, --help» has 12 characters and gets 14
        // spaces, then the separating one; a left part longer than 26 keeps its whole text and
        // pushes its description to the right.
        text += left.leftJustified(26) + QLatin1Char(' ') + option.description() + QLatin1Char('\n');
    }
    // Both values go into one arg() call, which replaces them in a single pass, so a program name
    // containing «%2» is not filled in again. The field length comes from the constant, so the
    // help follows it.
    text += QStringLiteral("\nEstado de salida:\n"
                           "  0  terminado, a lo sumo con avisos\n"
                           "  1  error en tiempo de ejecución (lo dibujado antes de él se escribe)\n"
                           "  2  error de uso: opción desconocida, falta un valor, argumento de más,\n"
                           "     texto de campo de más de %2 caracteres; sin ventana, iteraciones que\n"
                           "     no son un número finito\n"
                           "  3  escala rechazada (se escribe lo dibujado en el rango de -20 a 20)\n"
                           "  4  no se pudo escribir una salida, o hacer el informe sin el módulo del análisis\n"
                           "  5  el análisis del tiristor no está definido para esos valores\n"
                           "  6  no hay pantalla para la ventana\n"
                           "Si caben varios, vale el primero de 4, 1 y 3.\n"
                           "Los mensajes que la ventana mostraría van a la salida de errores.\n"
                           "Sin ventana, un texto que no se lee entero como número da un aviso en la\n"
                           "salida de errores («aviso: --angulo «97,5» se leyó como 97: …»), y también\n"
                           "un paso más grueso de lo que el método mantiene estable; ninguno cambia el\n"
                           "estado.\n\n"
                           "Ejemplos:\n"
                           "  %1 --inductancia 0.5 --iteraciones 2500 --csv corriente.csv\n"
                           "  %1 --angulo 45 --csv puntos.csv --formato-csv hoja\n"
                           "  %1 --barrido-angulo 0:180:1 --analisis caracteristica.csv\n"
                           "  %1 --amplitud 325.27 --frecuencia 50 --angulo 35 --resistencia 8 --inductancia 0 --fem 150 --analisis -\n"
                           "  %1 --circuito puente --amplitud 325.27 --frecuencia 50 --resistencia 10 --inductancia 0.05 --fem -150 --angulo 120 --analisis - --armonicos armonicos.csv\n"
                           "  %1 --circuito semipuente --amplitud 325.27 --frecuencia 50 --resistencia 10 --inductancia 0.05 --barrido fem=0:200:50 --analisis familia.csv\n"
                           "  %1 --circuito alterna --amplitud 325.27 --frecuencia 50 --angulo 45 --resistencia 20 --inductancia 0 --forma-de-onda onda.csv --formato-csv hoja\n"
                           "  %1 --circuito puente --amplitud 325.27 --frecuencia 50 --resistencia 10 --inductancia 0.05 --fem -150 --angulo 120 --informe informe.pdf\n")
                .arg(program, QString::number(command::kFieldLength));
    return text;
}

std::optional<output::CsvFormat> CsvFormatNamed(const QString& name)
{
    // The match is exact, case included: «hoja» gives Spreadsheet, while «Hoja» or an empty name
    // finds nothing.
    const auto known = std::find_if(kCsvFormats.begin(), kCsvFormats.end(),
                                    [&](const CsvFormatName& format) { return name == QLatin1String(format.name); });
    // Must come before the dereference below, since end() points at no entry.
    if (known == kCsvFormats.end())
        return std::nullopt;
    return known->format;
}

} // namespace cli
