#pragma once
// Data assets are described records stored as JSON resources ("Data/LanguageStrings" names
// resources/Data/LanguageStrings.json). A missing or malformed asset logs one error naming the file and
// reads as nothing; no half-read record is handed out.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/log/Log.h"
#include "engine/reflect/Codec.h"
#include "engine/reflect/Schema.h"
#include "engine/storage/Files.h"
#include "engine/storage/Resources.h"

template <typename T>
std::optional<T> LoadDataAsset(std::string_view resourcePath) {
    auto file = engine::Resources::Find(resourcePath, {".json"});
    if (!file) {
        engine::Log::Errorf("Data asset \"{}\" not found in the resources", resourcePath);
        return std::nullopt;
    }
    auto text = engine::ReadFile(*file);
    if (!text) {
        engine::Log::Errorf("{}: cannot read the data asset", file->string());
        return std::nullopt;
    }
    nlohmann::json json = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) {
        engine::Log::Errorf("{}: the data asset is not valid JSON", file->string());
        return std::nullopt;
    }
    engine::LoadContext ctx;
    ctx.file = file->string();
    T asset;
    if (!engine::Codec<T>::Read(json, asset, ctx) || !ctx.ResolveDeferred()) {
        engine::Log::Errorf("{}: {}", ctx.file, ctx.error);
        return std::nullopt;
    }
    return asset;
}
