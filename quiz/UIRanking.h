#pragma once
// A ranking list: one row per item of the ranking data (position, driver, constructor, score, podiums,
// flag, car picture) with a list of wins under each row. Rows and win entries are copied from templates
// set in the scene and rebuilt each time the list is shown.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "quiz/trivia/Types.h"

struct RankingData {
    enum class Country { gb = 1, de = 2, fi = 3, be = 4 };

    struct Item {
        int ranking = 0;
        std::string driver;
        std::string constructor;
        int score = 0;
        int podium = 0;
        Zelvora::Picture icon;
        Country country = Country::gb;
        std::vector<std::string> win;

        static void Describe(engine::Schema<Item>& s);
    };

    std::vector<Item> m_Items;

    static const char* CountryName(Country country);
    static void Describe(engine::Schema<RankingData>& s) { s.field("m_Items", &RankingData::m_Items); }
};

class UIRankingWinSlot : public engine::Component {
  public:
    void Load(std::string text);

    static void Describe(engine::Schema<UIRankingWinSlot>& s) {
        s.field("m_Text", &UIRankingWinSlot::m_Text);
        s.op("Load", &UIRankingWinSlot::Load);
    }

    engine::Ref<engine::Text> m_Text;
};

class UIRankingSlot : public engine::Component {
  public:
    void Load(const RankingData::Item& item, const Zelvora::Picture& flag,
              const std::vector<UIRankingWinSlot*>& winlist);

    static void Describe(engine::Schema<UIRankingSlot>& s);

    engine::Ref<engine::Text> m_TextRanking, m_TextConstructor, m_TextDriver, m_TextScore, m_TextPodium;
    engine::Ref<engine::Image> m_Flag;
    engine::Ref<engine::SceneObject> m_Win;
    engine::Ref<engine::SceneObject> m_WinListRoot;
    engine::Ref<engine::Image> m_ImageCar;
};

class UIRanking : public engine::Component {
  public:
    void Awake() override;
    void OnEnable() override;
    static void Describe(engine::Schema<UIRanking>& s);

    engine::Ref<engine::SceneObject> m_ListRoot;
    engine::Ref<engine::SceneObject> m_SlotTemplate;
    engine::Ref<engine::SceneObject> m_WinSlotTemplate;
    RankingData m_RankingData;
    std::vector<Zelvora::Picture> m_Country;  // flag pictures, each named after its country ("gb")

  private:
    Zelvora::Picture FlagOf(RankingData::Country country) const;
};

template <>
struct engine::Codec<RankingData::Country> {
    static bool Read(const Json& j, RankingData::Country& v, LoadContext& ctx);
    static Json Write(const RankingData::Country& v) { return RankingData::CountryName(v); }
};
