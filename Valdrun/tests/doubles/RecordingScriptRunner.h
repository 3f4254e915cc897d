#pragma once

#include "Valdrun/platform/MessagesScriptRunner.h"

#include <QStringList>

namespace valdrun::testing {

// Keeps every script it is asked to run and answers with `outcome`.
class RecordingScriptRunner final : public MessagesScriptRunner {
public:
    ScriptRunOutcome run(const QString& source) override {
        scripts.append(source);
        return outcome;
    }

    ScriptRunOutcome outcome = ScriptRunOutcome::success();
    QStringList scripts;
};

}  // namespace valdrun::testing
