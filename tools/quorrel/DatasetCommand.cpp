#include "tools/quorrel/DatasetCommand.h"

#include <fmt/format.h>

#include <string>
#include <vector>

#include "platform/tracking/DataSetBuilder.h"

namespace quorrel {
namespace {

struct DatasetCommandState {
    CLI::App* dataset = nullptr;
    CLI::App* build = nullptr;
    std::string name;
    std::string out;
    std::vector<std::string> images;
};

DatasetCommandState& State() {
    static DatasetCommandState state;
    return state;
}

}  // namespace

void AddDatasetCommand(CLI::App& app) {
    auto& s = State();
    s.dataset = app.add_subcommand("dataset", "Image-target dataset pairs");
    s.dataset->require_subcommand(1);
    s.build =
        s.dataset->add_subcommand("build", "Write a dataset pair (NAME.xml, NAME.dat) from card images");
    s.build->add_option("--name", s.name, "Dataset name (1 to 64 of A-Z a-z 0-9 _ - .)")->required();
    s.build->add_option("--out", s.out, "Folder the pair is written to (made when missing)")->required();
    s.build
        ->add_option("IMAGE", s.images, "Card image: FILE.png[=TARGET[:WIDTH]]; WIDTH is the printed width")
        ->required();
}

int RunDatasetCommand() {
    auto& s = State();
    if (!s.dataset || !*s.dataset) return -1;
    if (!*s.build) return 2;
    std::vector<platform::CardImage> cards;
    std::string error;
    for (auto& arg : s.images) {
        auto card = platform::ParseCardImage(arg, error);
        if (!card) {
            fmt::print(stderr, "quorrel dataset build: {}\n", error);
            return 2;
        }
        cards.push_back(std::move(*card));
    }
    if (!platform::BuildDataSet(s.name, s.out, cards, error)) {
        fmt::print(stderr, "quorrel dataset build: {}\n", error);
        return 1;
    }
    fmt::print("Wrote {0}/{1}.xml and {0}/{1}.dat ({2} targets)\n", s.out, s.name, cards.size());
    return 0;
}

}  // namespace quorrel
