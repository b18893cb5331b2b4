/*
 * Fills a ranking list in the scene from data held by the list component. Awake hides the two
 * templates; OnEnable then destroys the rows of the last showing and copies the row template once
 * per item, with one win entry per win text. The win entries are filled first and handed to the
 * row's slot, which writes the texts and pictures and moves the entries under its own list root.
 * Countries are read by name or number, and the name also finds the flag picture.
 */
#include "quiz/UIRanking.h"

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "quiz/trivia/SceneTools.h"

namespace {

void SetText(const engine::Ref<engine::Text>& t, const std::string& value) {
    if (engine::Text* text = t.get()) text->text = value;
}

}  // namespace

void RankingData::Item::Describe(engine::Schema<Item>& s) {
    s.field("ranking", &Item::ranking)
        .field("driver", &Item::driver)
        .field("constructor", &Item::constructor);
    s.field("score", &Item::score).field("podium", &Item::podium).field("icon", &Item::icon);
    s.field("country", &Item::country).field("win", &Item::win);
}

// The codec's Read and Write and FlagOf share these names, so a new country needs a case here, a
// wider loop and error text in Read, and a flag picture of that name. A value outside the enum
// gives an empty string.
const char* RankingData::CountryName(Country country) {
    switch (country) {
        case Country::gb:
            return "gb";
        case Country::de:
            return "de";
        case Country::fi:
            return "fi";
        case Country::be:
            return "be";
    }
    return "";
}

// Accepts the name or the number: "de" and 2 both give Country::de. On anything else v keeps its
// old value and the error tells where the value stood and what kind it was.
bool engine::Codec<RankingData::Country>::Read(const Json& j, RankingData::Country& v, LoadContext& ctx) {
    for (int n = 1; n <= 4; ++n) {
        auto c = RankingData::Country(n);
        if ((j.is_string() && j.get_ref<const std::string&>() == RankingData::CountryName(c)) ||
            (j.is_number_integer() && j.get<int>() == n)) {
            v = c;
            return true;
        }
    }
    return ctx.Fail(ctx.Where() + ": expected a country (gb, de, fi, be), found " + JsonKind(j));
}

void UIRankingWinSlot::Load(std::string text) {
    SetText(m_Text, text);
}

void UIRankingSlot::Describe(engine::Schema<UIRankingSlot>& s) {
    s.field("m_TextRanking", &UIRankingSlot::m_TextRanking)
        .field("m_TextConstructor", &UIRankingSlot::m_TextConstructor);
    s.field("m_TextDriver", &UIRankingSlot::m_TextDriver).field("m_TextScore", &UIRankingSlot::m_TextScore);
    s.field("m_TextPodium", &UIRankingSlot::m_TextPodium).field("m_Flag", &UIRankingSlot::m_Flag);
    s.field("m_Win", &UIRankingSlot::m_Win).field("m_WinListRoot", &UIRankingSlot::m_WinListRoot);
    s.field("m_ImageCar", &UIRankingSlot::m_ImageCar);
}

void UIRankingSlot::Load(const RankingData::Item& item, const Zelvora::Picture& flag,
                         const std::vector<UIRankingWinSlot*>& winlist) {
    SetText(m_TextRanking, std::to_string(item.ranking));
    SetText(m_TextConstructor, item.constructor);
    SetText(m_TextDriver, item.driver);
    SetText(m_TextScore, std::to_string(item.score));
    SetText(m_TextPodium, std::to_string(item.podium));
    if (engine::Image* image = m_Flag.get()) image->sprite = flag;
    if (engine::Image* image = m_ImageCar.get()) image->sprite = item.icon;
    // The entries arrive as children of the row itself and move here to the list root. With no
    // root set they stay directly under the row.
    if (engine::SceneObject* root = m_WinListRoot.get())
        for (UIRankingWinSlot* win : winlist)
            if (win) win->object().SetParent(root);
}

void UIRanking::Describe(engine::Schema<UIRanking>& s) {
    s.field("m_ListRoot", &UIRanking::m_ListRoot).field("m_SlotTemplate", &UIRanking::m_SlotTemplate);
    s.field("m_WinSlotTemplate", &UIRanking::m_WinSlotTemplate)
        .field("m_RankingData", &UIRanking::m_RankingData);
    s.field("m_Country", &UIRanking::m_Country);
}

void UIRanking::Awake() {
    Zelvora::SetShown(m_SlotTemplate.get(), false);
    Zelvora::SetShown(m_WinSlotTemplate.get(), false);
}

// Compares the whole part after the last slash with the country's name: "flags/de" matches
// Country::de, "flags/de_old" does not. With no match the result is null, and the row's flag image
// then gets no sprite.
Zelvora::Picture UIRanking::FlagOf(RankingData::Country country) const {
    const std::string_view name = RankingData::CountryName(country);
    for (const auto& flag : m_Country) {
        if (!flag) continue;
        std::string_view path = flag->path;
        if (auto slash = path.rfind('/'); slash != std::string_view::npos) path.remove_prefix(slash + 1);
        if (path == name) return flag;
    }
    return nullptr;
}

void UIRanking::OnEnable() {
    engine::SceneObject* root = m_ListRoot.get();
    engine::SceneObject* slotTemplate = m_SlotTemplate.get();
    if (!root || !slotTemplate) {
        engine::Log::Warning("UIRanking: the list root or the row template is not set");
        return;
    }
    engine::Engine& e = engine();
    // The rows of the last showing; the templates may live under the same root and stay.
    for (const auto& child : root->children()) {
        // Children without a UIRankingSlot, such as a heading, are left alone.
        engine::SceneObject* row = child.get();
        if (row != slotTemplate && row != m_WinSlotTemplate.get() && row->GetComponent<UIRankingSlot>())
            e.Destroy(row);
    }
    for (const RankingData::Item& item : m_RankingData.m_Items) {
        engine::SceneObject* rowObject = Zelvora::CloneObject(*slotTemplate, root);
        if (!rowObject) return;
        rowObject->transform().localScale = engine::kVecOne;
        rowObject->SetActive(true);
        // Collected before the slot is loaded, because UIRankingSlot::Load moves these entries
        // under its list root.
        std::vector<UIRankingWinSlot*> wins;
        // The win template is optional: without it the rows are still built, with no win entries.
        if (engine::SceneObject* winTemplate = m_WinSlotTemplate.get())
            for (const std::string& text : item.win)
                if (engine::SceneObject* winObject = Zelvora::CloneObject(*winTemplate, rowObject)) {
                    winObject->SetActive(true);
                    if (auto* win = winObject->GetComponent<UIRankingWinSlot>()) {
                        win->Load(text);
                        wins.push_back(win);
                    }
                }
        if (auto* slot = rowObject->GetComponent<UIRankingSlot>())
            slot->Load(item, FlagOf(item.country), wins);
    }
}
