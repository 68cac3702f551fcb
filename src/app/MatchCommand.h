#pragma once
// castlebattle host | join: one two-player match, headless, on the real match scene.
//
//   castlebattle host [--port P] [--bind ADDRESS] [--deploy auto|none] [--seed S] [--max-seconds T]
//                     [--speed F] [--timeout S] [--json]
//   castlebattle join HOST[:PORT] [--deploy auto|none] [--seed S] [--speed F] [--timeout S] [--json]
//
// Each side loads the match scene, hosts or joins through its network hub and plays with the
// match bot (auto) or not at all (none), every click through the input path. The game runs on
// the fixed 1/60 s clock, paced to F times real time on both sides so that the two copies of
// the battle advance together. Once a second each side logs a drift line: a short checksum of
// its copies' positions and lives (no position is sent, so the copies drift apart). The run
// ends with the result panel (on the host once it has stopped), after T seconds of battle on
// the host (no result), when the other side has gone, or after the time-out.
//
// --json prints one line with what this side saw: the title, both castle strengths, the
// duration text and seconds, kills, bytes and messages sent per message kind, and every
// unit's final position and lives by network id (to compare the two sides' copies).

namespace cb {

/// argv[0] is "host" or "join". 0: a result was shown; 1: none (time limit, lost connection);
/// 2: bad arguments.
int runMatchCommand(int argc, char** argv);

}  // namespace cb
