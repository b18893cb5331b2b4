// The content index: the XML that lists each product's content package and dataset pairs, walked for
// a product as the series screen walks it.
#include "content/myxmlParser.h"
#include "engine/core/Engine.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    myxmlParser::xmlDoc = myxmlParser::ParseIndex(fuzzing::Text(data, size), error);
    if (myxmlParser::xmlDoc) {
        engine::Engine engine;
        // Inactive, so that no read of the index over the network starts.
        engine::SceneObject* holder = engine.CreateObject("index");
        holder->SetActive(false);
        auto* parser = holder->AddComponent<myxmlParser>();
        int matches = 0;
        parser->ReadEntries("tandrel", error, matches);
    }
    myxmlParser::ForgetDocument();
    fuzzing::Forget();
    return 0;
}
