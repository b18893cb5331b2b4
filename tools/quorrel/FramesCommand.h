#pragma once
// `quorrel dataset frames`: renders the bundled demo camera frames (assets/demo/frames) from the demo
// card images: a camera drifting over a wooden table on which two cards lie, so that the first card
// comes into view, stays, leaves, and the second comes into view. Deterministic: the same cards give
// the same frames. Beside the frames, truth.json lists each frame's cards and their true corners.
#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace quorrel {

struct DemoFramesOptions {
    std::string cardsFolder;  // holds <name>.png for each card below
    std::string outFolder;
    std::vector<std::string> cards{"Tyrannosaurus", "Hydrogen"};
    // Instead of the drifting camera: up to four cards side by side, seen by a camera held still
    // 0.3 m above their middle (a child showing a row of cards).
    bool still = false;
    int count = 120;  // frames; the camera path is spread over them
    int width = 640, height = 480;
    int jpegQuality = 80;
};

// Writes frame_000.jpg … and truth.json into outFolder (made when missing; files of an earlier run
// with these names are replaced, each atomically). False with `error` when a card cannot be read.
bool WriteDemoFrames(const DemoFramesOptions& options, std::string& error);

// Adds "frames" under the "dataset" command that `app` already has.
void AddFramesCommand(CLI::App& app);
// -1 when the command was not given, else its exit status.
int RunFramesCommand();

}  // namespace quorrel
