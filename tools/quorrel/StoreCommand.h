#pragma once
// `quorrel store serve [DIR] [--port N]`: serves a store folder on 127.0.0.1 until interrupted.
#include <CLI/CLI.hpp>

namespace quorrel {

// Adds the "store" subcommand (with "serve") to `app`. After parsing, call RunStoreCommand: it returns
// the exit status when "store" was chosen, and -1 otherwise.
void AddStoreCommand(CLI::App& app);
int RunStoreCommand();

}  // namespace quorrel
