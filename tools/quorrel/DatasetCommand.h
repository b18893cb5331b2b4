#pragma once
// `quorrel dataset build --name NAME --out DIR IMAGE[=TARGET:WIDTH] ...`: writes the dataset pair
// DIR/NAME.xml and DIR/NAME.dat from card images (PNG), with each card's features, and prints each card's
// rating. TARGET defaults to the image's file name without extension, WIDTH (the printed width in scene
// units) to 0.1.
// `quorrel dataset track DATASET FRAMES... [--independent]`: runs the recogniser over image files (or a
// video file) and prints one JSON object per frame.
// `quorrel dataset eval [--cards DIR|DATASET] [--frames N] [--seed S] [--targets N]`: measures the
// recogniser on generated views.
#include <CLI/CLI.hpp>

namespace quorrel {

// Adds the "dataset" subcommand (with "build", "track" and "eval") to `app`. After parsing, call
// RunDatasetCommand: it returns the exit status when "dataset" was chosen, and -1 otherwise.
void AddDatasetCommand(CLI::App& app);
int RunDatasetCommand();

}  // namespace quorrel
