#pragma once
// castlebattle battle: fights one campaign level headless and reports the outcome.
//
//   castlebattle battle --level N [--seed S] [--profile PATH] [--deploy auto|none]
//                       [--input FILE] [--max-seconds T] [--json]

namespace cb {

/// argv[0] is "battle". Returns the process exit code: 0 when the battle ran (won, lost or
/// timed out), 2 for bad arguments, 1 when the battle could not be set up.
int runBattleCommand(int argc, char** argv);

}  // namespace cb
