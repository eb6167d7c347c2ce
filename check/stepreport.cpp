/*
 * Maps a step's result to an exit status; warnings count only for a step that went well, which
 * they raise from 0 to 1.
 */
#include "stepreport.h"

int statusOf(const StepReport &step)
{
    switch (step.result) {
    case StepReport::Result::Stopped:
        return 3;
    case StepReport::Result::Failed:
    case StepReport::Result::NoAnswer:
        return 2;
    case StepReport::Result::StoredDifferently:
    case StepReport::Result::NotVerified:
        return 1;
    case StepReport::Result::Done:
    case StepReport::Result::StoredExactly:
        break;
    }
    return step.warnings.isEmpty() ? 0 : 1;
}
