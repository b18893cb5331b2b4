/*
 * Looks up phrases for the current language and fills in their tokens. GetTranslation goes through
 * TableOf, which loads a language's JSON file on first use and keeps the outcome, good or bad,
 * until the tables are cleared; the text found then passes through ApplyTokens. Changes to the
 * language or a token are stored first and announced through Listeners afterwards, so a listener
 * that asks for its phrase again gets the new text.
 */
#include "platform/localisation/Localization.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "engine/scene/JsonText.h"
#include "engine/scene/SceneFile.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"

namespace platform {

using engine::Log;

// ---- Listeners ----

int Listeners::Add(std::function<void()> fn) {
    int id = nextId_++;
    entries_.emplace_back(id, std::move(fn));
    return id;
}

void Listeners::Remove(int id) {
    std::erase_if(entries_, [id](const auto& e) { return e.first == id; });
}

// Walks a copy, so a listener that removes itself does not destroy the function being run. One
// added during the round is first called in the next round.
void Listeners::Notify() const {
    auto current = entries_;  // a listener may add or remove listeners
    for (auto& [id, fn] : current) {
        // Checks the live list again, so a listener removed by an earlier one in the same round is
        // not called.
        bool stillThere =
            std::any_of(entries_.begin(), entries_.end(), [id = id](const auto& e) { return e.first == id; });
        if (stillThere && fn) fn();
    }
}

// ---- Localization ----

Localization& Localization::Instance() {
    static Localization instance;
    return instance;
}

void Localization::Reset() {
    Localization& l = Instance();
    l.current_ = "English";
    l.languages_ = {"English", "Japanese"};
    l.tokens_.clear();
    l.tables_.clear();
    l.warnedMissing_.clear();
    l.tablesFolder_.clear();
    l.on_language_changed.Clear();
    l.on_tokens_changed.Clear();
}

int Localization::CurrentLanguageIndex() const {
    auto it = std::find(languages_.begin(), languages_.end(), current_);
    // Gives -1 if the current language is not in the list.
    return it == languages_.end() ? -1 : int(it - languages_.begin());
}

bool Localization::SetLanguage(int index) {
    if (index < 0 || index >= int(languages_.size())) {
        Log::Warningf("Localization: no language number {} (there are {})", index, languages_.size());
        return false;
    }
    return SetLanguage(std::string_view(languages_[std::size_t(index)]));
}

bool Localization::SetLanguage(std::string_view name) {
    if (std::find(languages_.begin(), languages_.end(), name) == languages_.end()) {
        Log::Warningf("Localization: \"{}\" is not one of the languages", name);
        return false;
    }
    if (current_ == name) return true;
    current_ = std::string(name);
    on_language_changed.Notify();
    return true;
}

bool Localization::AddLanguage(std::string name) {
    if (name.empty() || std::find(languages_.begin(), languages_.end(), name) != languages_.end())
        return false;
    languages_.push_back(std::move(name));
    return true;
}

std::optional<std::string> Localization::GetTranslation(std::string_view term) {
    return GetTranslation(term, current_);
}

std::optional<std::string> Localization::GetTranslation(std::string_view term, std::string_view language) {
    Table& table = TableOf(std::string(language));
    auto it = table.phrases.find(term);
    if (it == table.phrases.end()) {
        // An unreadable table was already logged by TableOf, so single terms are reported only for
        // a good one. The insert succeeds once per language and term, which keeps a phrase asked
        // for repeatedly from filling the log.
        if (table.ok && warnedMissing_.emplace(std::string(language), std::string(term)).second)
            Log::Warningf("Localization: no {} translation for \"{}\"", language, term);
        return std::nullopt;
    }
    return ApplyTokens(it->second);
}

void Localization::SetToken(std::string name, std::string value) {
    auto it = tokens_.find(name);
    // Setting the same value again returns early, sparing listeners a needless refresh. A new
    // token is announced even if its value is empty.
    if (it != tokens_.end() && it->second == value) return;
    tokens_[std::move(name)] = std::move(value);
    on_tokens_changed.Notify();
}

std::optional<std::string> Localization::GetToken(std::string_view name) const {
    auto it = tokens_.find(name);
    if (it == tokens_.end()) return std::nullopt;
    return it->second;
}

void Localization::ClearToken(std::string_view name) {
    auto it = tokens_.find(name);
    if (it == tokens_.end()) return;
    tokens_.erase(it);
    on_tokens_changed.Notify();
}

// Copies the text piece by piece, replacing known tokens. For "{[MB]} MB", open is 0 and close is
// 4, the name is the 2 characters from 2, and the scan goes on at 6. Inserted values are not
// scanned again, so a value containing a token cannot cause a loop.
std::string Localization::ApplyTokens(std::string_view text) const {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t open = text.find("{[", i);
        if (open == std::string_view::npos) break;
        std::size_t close = text.find("]}", open + 2);
        // An opening mark without a closing one ends the scan, and the append after the loop
        // copies the rest unchanged.
        if (close == std::string_view::npos) break;
        out.append(text.substr(i, open - i));
        std::string_view name = text.substr(open + 2, close - open - 2);
        auto it = tokens_.find(name);
        if (it != tokens_.end())
            out += it->second;
        else
            out.append(text.substr(open, close + 2 - open));
        i = close + 2;
    }
    out.append(text.substr(i));
    return out;
}

void Localization::SetTablesFolder(std::filesystem::path folder) {
    tablesFolder_ = std::move(folder);
    // Tables from the old folder must go, or TableOf would keep answering from them. Clearing the
    // warnings lets terms missing from the new tables be logged again.
    tables_.clear();
    warnedMissing_.clear();
}

std::filesystem::path Localization::TablesFolder() const {
    if (!tablesFolder_.empty()) return tablesFolder_;
    return std::filesystem::path(engine::Paths::AssetsPath()) / "localisation";
}

Localization::Table& Localization::TableOf(const std::string& language) {
    // Creates an empty entry for a new language. References into a std::map stay valid when other
    // languages are added later.
    Table& table = tables_[language];
    if (table.read) return table;
    // Set before loading, so a failed table is neither read nor logged again at each lookup; it
    // stays empty with ok false.
    table.read = true;
    // Language names come from the list, but keep a stray name from reaching outside the folder.
    if (!engine::IsContainedRelativePath(language) || language.find('/') != std::string::npos) {
        Log::Errorf("Localization: \"{}\" cannot name a phrase table", language);
        return table;
    }
    std::filesystem::path file = TablesFolder() / (language + ".json");
    auto text = engine::ReadFile(file);
    if (!text) {
        Log::Errorf("Localization: no phrase table for {} ({})", language, file.string());
        return table;
    }
    engine::JsonTextError broken;
    auto parsed = engine::ParseJsonText(*text, broken);
    if (!parsed) {
        Log::Errorf("Localization: phrase table {}:{}: broken JSON: {}", file.string(),
                    engine::DescribePosition(*text, broken.byte), broken.reason);
        return table;
    }
    nlohmann::json j = std::move(*parsed);
    if (!j.is_object()) {
        Log::Errorf("Localization: phrase table {} must be an object of \"term\": \"text\" pairs",
                    file.string());
        return table;
    }
    // Collected apart from the table, so one value that is not a text rejects the whole file
    // instead of leaving it half loaded.
    std::map<std::string, std::string, std::less<>> phrases;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!it->is_string()) {
            Log::Errorf("Localization: phrase table {}: the translation of \"{}\" must be a text",
                        file.string(), it.key());
            return table;
        }
        phrases.emplace(it.key(), it->get<std::string>());
    }
    table.phrases = std::move(phrases);
    table.ok = true;
    return table;
}

}  // namespace platform
