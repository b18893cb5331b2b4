#pragma once
// What the front end adds for content delivery: the embedded content store (started in-process when no
// store address is set) and the commands that answer the device's permission prompt.
namespace quorrel {

// Once per process: adds `allow <permission>` and `deny <permission>` to the command language, and
// starts the embedded store unless the settings name one. The store keeps running for the process;
// it listens on 127.0.0.1:8642 when that port is free (so what was cached from it keeps its addresses
// from one start to the next), else on any free port.
void StartContentServices();

}  // namespace quorrel
