// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cmath>
#include <memory>

#include <QCheckBox>
#include <QLocale>
#include <QStringList>
#include <QTableWidget>
#include <QtTest>

#include "analysis/analysiswindow.h"
#include "analysis/windowservices.h"
#include "simulation/circuitparameters.h"
#include "ui/analysisservices.h"
#include "commandlinecases.h"
#include "findcontrol.h"

// The analysis window as its tests open it: the program's services, but a
// save dialog that answers as the test says and keeps what it was asked.
class AnalysisWindowFixture {
protected:
    // A new window for each test, the dialog's answers and records cleared.
    void MakeWindow()
    {
        m_nextPath.clear();
        m_chosenFilter.clear();
        m_askedNames.clear();
        m_askedFilters.clear();
        m_startedOn.clear();
        analysis::WindowServices services = ui::AnalysisServices(nullptr, [this] { return m_window.get(); });
        services.askSaveFileName = [this](QWidget*, const QString&, const QString& proposed, const QString& filters,
                                          QString* selected) {
            m_askedNames << proposed;
            m_askedFilters << filters + QStringLiteral(" | ") + (selected ? *selected : QString());
            m_startedOn << (selected && filters.split(QStringLiteral(";;")).contains(*selected) ? *selected : QString());
            if (selected && !m_chosenFilter.isEmpty())
                *selected = m_chosenFilter;
            return m_askedNames.size() == 1 ? m_nextPath : QString();
        };
        Adjust(services);
        m_window = std::make_unique<analysis::AnalysisWindow>(services, nullptr);
    }
    // What a test changes of the services before the window is made.
    virtual void Adjust(analysis::WindowServices&) {}
    virtual ~AnalysisWindowFixture() = default;

    // The window on the screen, showing this command.
    void Open(const simulation::CircuitParameters& p)
    {
        m_window->ShowCommand(p, analysis::AnalysisWindow::Source::PlotCommand);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    // The window's initial values at this angle, with or without the diode.
    void OpenAt(double alpha, bool diode)
    {
        simulation::CircuitParameters p = kDefaults;
        p.alpha = alpha;
        Open(p);
        if (diode)
            Control<QCheckBox>("diode")->click();
    }

    template <typename T>
    T* Control(const char* name)
    {
        return FindControl<T>(m_window.get(), name);
    }

    // The table's text of the row whose name starts so, empty when there is none.
    QString Cell(const QString& row, int column = 1)
    {
        auto* table = Control<QTableWidget>("quantities");
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->item(r, 0) && table->item(r, 0)->text().startsWith(row) && table->item(r, column))
                return table->item(r, column)->text();
        qWarning("no row %s", qPrintable(row));
        return {};
    }
    double Value(const QString& row)
    {
        bool ok = false;
        const double value = QLocale::c().toDouble(Cell(row), &ok); // the screen writes a point in every language
        return ok ? value : std::nan("");
    }

    QString m_nextPath;         // what the save dialog answers first; then it is cancelled
    QString m_chosenFilter;     // the filter it gives back; empty: the one it started on
    QStringList m_askedNames;   // the names it proposed
    QStringList m_askedFilters; // the filters offered, and the one it started on
    QStringList m_startedOn;    // the one it started on, where it was among those offered
    std::unique_ptr<analysis::AnalysisWindow> m_window;
};
