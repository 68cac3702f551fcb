#pragma once
// castlebattle link: checks that two machines can play the two-player battle together.
//
//   castlebattle link --host [--port P] [--bind ADDRESS] [--timeout S]
//   castlebattle link --join ADDRESS:PORT [--timeout S]
//
// Both sides run headless with a small probe player object and exchange the real messages of
// the two-player battle: the client asks for a unit (CmdSpawnUnit), the host spawns it for the
// client and tags it (RpcAddTags); the client sends the unit to a point (CmdGoToClickedPosition)
// and waits for the host's synchronised variables to carry that point back; it reports a kill
// (CmdEnemyUnitKilled) that the host passes on to both machines (RpcEnemyUnitKilled); then the
// client disconnects. Each side prints one JSON line with what it saw.

namespace cb {

/// argv[0] is "link". Returns 0 when the exchange completed, 1 when it did not (a refusal, a
/// lost connection, the time-out), 2 for bad arguments.
int runLinkCommand(int argc, char** argv);

}  // namespace cb
