#pragma once
// `quorrel dataset build --name NAME --out DIR IMAGE[=TARGET:WIDTH] ...`: writes the dataset pair
// DIR/NAME.xml and DIR/NAME.dat from card images (PNG). TARGET defaults to the image's file name
// without extension, WIDTH (the printed width in scene units) to 0.1.
#include <CLI/CLI.hpp>

namespace quorrel {

// Adds the "dataset" subcommand (with "build") to `app`. After parsing, call RunDatasetCommand: it
// returns the exit status when "dataset" was chosen, and -1 otherwise.
void AddDatasetCommand(CLI::App& app);
int RunDatasetCommand();

}  // namespace quorrel
