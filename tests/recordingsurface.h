// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>
#include <vector>

#include "plotting/plotsurface.h"
#include "plotting/runtimeerror.h"

// Keeps every operation it receives, in order. Surfaces that share a Journal
// number their operations in one sequence, so tests can see the interleaving.
struct Journal {
    int next = 0;
};

struct Operation {
    enum Kind { Scale,
                Cls,
                Line,
                PSet,
                CurrentX,
                CurrentY,
                Print };
    Kind kind;
    float a = 0, b = 0, c = 0, d = 0;
    std::optional<plotting::Colour> colour;
    int value = 0;
    int sequence = 0;
};

class RecordingSurface : public plotting::PlotSurface {
public:
    explicit RecordingSurface(Journal* journal = nullptr)
        : m_journal(journal) {}

    std::vector<Operation> operations;

    std::vector<Operation> OfKind(Operation::Kind kind) const
    {
        std::vector<Operation> found;
        for (const Operation& op : operations)
            if (op.kind == kind)
                found.push_back(op);
        return found;
    }

    void Scale(float x1, float y1, float x2, float y2) override
    {
        Record({Operation::Scale, x1, y1, x2, y2, {}});
    }
    void Cls() override { Record({Operation::Cls, 0, 0, 0, 0, {}}); }
    void Line(float x1, float y1, float x2, float y2,
              std::optional<plotting::Colour> colour) override
    {
        Record({Operation::Line, x1, y1, x2, y2, colour});
    }
    void PSet(float x, float y, plotting::Colour colour) override
    {
        Record({Operation::PSet, x, y, 0, 0, colour});
    }
    void CurrentX(float x) override { Record({Operation::CurrentX, x, 0, 0, 0, {}}); }
    void CurrentY(float y) override { Record({Operation::CurrentY, y, 0, 0, 0, {}}); }
    void Print(int value) override { Record({Operation::Print, 0, 0, 0, 0, {}, value}); }

private:
    void Record(Operation op)
    {
        op.sequence = m_journal ? m_journal->next++ : static_cast<int>(operations.size());
        operations.push_back(op);
    }

    Journal* m_journal;
};
