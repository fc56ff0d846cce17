#pragma once
// The processing runs as the Process command starts them: the engine's runs behind the
// please-wait window, with their failures told to the user.

#include "engine/HandOver.h"
#include "engine/MultiPeriod.h"
#include "records/ProcessChoice.h"
#include "shared/db/Database.h"

class QWidget;

namespace att::records {

class ProcessRuns {
public:
    virtual ~ProcessRuns() = default;
    // Runs `kind` over the selection and the period's days; what the run wrote.
    virtual engine::RunResult run(RunKind kind, const engine::Selection& selection,
                                  const engine::PeriodValues& period) = 0;
};

class EngineRuns : public ProcessRuns {
public:
    EngineRuns(db::Connection& conn, QWidget* window) : conn_(conn), window_(window) {}
    engine::RunResult run(RunKind kind, const engine::Selection& selection,
                          const engine::PeriodValues& period) override;

private:
    db::Connection& conn_;
    QWidget* window_;
};

}  // namespace att::records
