// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

#include "output/pointcsv.h"
#include "plotting/runtimeerror.h"
#include "simulation/circuitrun.h"
#include "recordingsurface.h"

// The built program started as a user starts it, with no display at all.
struct ProgramRun {
    int status = -1;
    bool crashed = false;
    QByteArray out;
    QByteArray err;
};

// Where the toolkit may keep its runtime files; without one it warns on
// standard error, which these runs keep for the program's own messages.
inline QString RuntimeDir()
{
    static const QTemporaryDir dir;
    return dir.path();
}

inline QProcessEnvironment NoDisplayEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), RuntimeDir());
    return env;
}

inline ProgramRun RunProgram(const QStringList& arguments, QProcess* process = nullptr)
{
    QProcess local;
    QProcess& p = process ? *process : local;
    p.setProcessEnvironment(NoDisplayEnvironment());
    p.start(QStringLiteral(PROGRAM_PATH), arguments);
    ProgramRun run;
    if (!p.waitForStarted(10000) || !p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        run.crashed = true;
        return run;
    }
    run.crashed = p.exitStatus() != QProcess::NormalExit;
    run.status = p.exitCode();
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    return run;
}

// The CSV that a plot command with these parameters must give, made here from
// the run on recording surfaces.
inline QByteArray ExpectedCsv(const simulation::CircuitParameters& p, output::CsvFormat format = output::CsvFormat::Plain)
{
    std::string text;
    output::PointCsvWriter csv(
        [&](std::string_view chunk) {
            text.append(chunk);
            return true;
        },
        format);
    RecordingSurface pic1, pic2;
    try {
        simulation::RunCircuit(p, pic1, pic2, {}, &csv);
    } catch (const plotting::RunTimeError&) {
    }
    csv.Finish();
    return QByteArray::fromStdString(text);
}
