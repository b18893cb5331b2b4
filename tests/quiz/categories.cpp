// The category screens: the grid with its lock chain, the wheel's slices and turns, and the series of
// categories handed to the game controller by operation name.
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/anim/Animation.h"
#include "engine/ui/Image.h"
#include "quiz/trivia/Category.h"
#include "quiz/trivia/UIRect.h"
#include "quiz/trivia/ZelCategoryGrid.h"
#include "quiz/trivia/ZelCategorySelector.h"
#include "quiz/trivia/ZelDynamicXML.h"
#include "quiz/trivia/ZelGameControllerBase.h"
#include "tests/quiz/GameScene.h"
#include "tests/quiz/QuizFixture.h"

namespace quiztest {
namespace {

using namespace Zelvora;
using engine::PrefSpace;
using nlohmann::json;

// The brace depth decides the JSON shape here. The library turns a braced list into an object only
// when each element is a two-element list starting with a string, so the inner braces give the
// object {"type": "Text"} and the pair around it gives a components array of one. Dropping a pair
// would make components an object instead of a list.
json Text(const std::string& name) {
    return {{"name", name}, {"components", {{{"type", "Text"}}}}};
}

// Categories "C1" … "Cn" (each with two questions "Cn a" and "Cn b") under an inactive holder, and a
// controller waiting on a start screen.
json Common(int n, const std::set<int>& withLoader = {}) {
    // The explicit array keeps "children" a list even when n is 0 and nothing is pushed.
    json holder = {{"name", "Categories"}, {"active", false}, {"children", json::array()}};
    for (int i = 1; i <= n; ++i) {
        std::string name = "C" + std::to_string(i);
        // The red channel carries the category's number, so C3 has 0.3 red and a test can tell
        // from a button's colour alone which category it took it from.
        json components = {{{"type", "Category"},
                            {"categoryName", name},
                            {"categoryColor", {0.1 * i, 0, 0, 1}},
                            {"questions", {Q(name + " a", 1), Q(name + " b", 2)}}}};
        // The set holds category numbers counted from 1, as in the names: {2} gives C2 a loader.
        if (withLoader.count(i))
            components.push_back(
                {{"type", "ZelDynamicXML"}, {"xmlAddress", "http://127.0.0.1:1/" + name + ".xml"}});
        holder["children"].push_back({{"name", name}, {"components", components}});
    }
    // With randomizing and repeat protection both off, the first question asked in a category is
    // its "a" question, which the tests count on. "Won" is the controller's own victory screen,
    // while "SeriesWon" belongs to the wheel and is set up here only so that the two can be told
    // apart. The question text sits at "Panel/Text", where Asked() reads it.
    return json::array({{{"name", "GameController"},
                         {"tag", "GameController"},
                         {"components",
                          {{{"type", "ZelGameController"},
                            {"startCanvas", "Start"},
                            {"players", {json::object()}},
                            {"randomizeQuestions", false},
                            {"dontRepeatQuestions", false},
                            {"questionObject", "Panel"},
                            {"victoryCanvas", "Won"}}}}},
                        {{"name", "Start"}},
                        {{"name", "Panel"}, {"children", {Text("Text")}}},
                        {{"name", "Won"}, {"active", false}},
                        {{"name", "SeriesWon"}, {"active", false}},
                        holder});
}

// These paths must match the holder and the names built in Common, and n must not exceed the count
// given there. Entry 0 is C1, so an index into this list is one less than the number in the name.
json CategoryList(int n) {
    json list = json::array();
    for (int i = 1; i <= n; ++i) list.push_back("Categories/C" + std::to_string(i));
    return list;
}

// The "Text" child is what the tests read for a category's name or the locked message; the image
// on the button itself takes the category's colour.
json Button(const std::string& name) {
    return {{"name", name},
            {"components", {{{"type", "Image"}}, {{"type", "Button"}}}},
            {"children", {Text("Text"), {{"name", "Icon"}, {"components", {{{"type", "Image"}}}}}}}};
}

// Grid and Wheel each build a scene as JSON, register its text in testScenes and start on it, then
// look up the components again. Object and component pointers belong to the scene that was started
// last, so a test that loops over several scenes has to fetch them anew in each pass.
class CategoryTest : public QuizTest {
  public:
    // Each setting a test depends on is written out: three columns, 100 high cells with a spacing
    // of 10, and the number of categories that are open from the start. The one child is the
    // template for the buttons.
    void Grid(int n, int startingCategories = 3, const std::set<int>& withLoader = {}) {
        json objects = Common(n, withLoader);
        objects.push_back({{"name", "CategoryGrid"},
                           {"components",
                            {{{"type", "GridLayoutGroup"},
                              {"constraintCount", 3},
                              {"cellSize", {200, 100}},
                              {"spacing", {10, 10}}},
                             {{"type", "UIRect"}, {"size", {640, 50}}},
                             {{"type", "ZelCategoryGrid"},
                              {"categories", CategoryList(n)},
                              {"startingCategories", startingCategories}}}},
                           {"children", {Button("Category")}}});
        // The scene is stored as text under the same name StartOn is given next, so the store has
        // to come first.
        testScenes["Categories"] = json{{"objects", objects}}.dump();
        StartOn("Categories");
        game = Get<ZelGameController>("GameController");
    }

    // The slice template has its own Slice, Text and Icon children, and the tests look these up by
    // name in each copy. The animation does not play by itself, so the wheel's rotation is not
    // being changed by a spin when a test reads it.
    void Wheel(int n, bool randomize = false) {
        json slice = {
            {"name", "Category"},
            {"children",
             {{{"name", "Slice"}, {"components", {{{"type", "Image"}}}}},
              Text("Text"),
              {{"name", "Icon"}, {"position", {0, 100, 0}}, {"components", {{{"type", "Image"}}}}}}}};
        // json::array spells out a list of one. Plain braces around a single json value can be
        // taken as a copy of that value instead of a list holding it.
        json wheel = {{"name", "Wheel"}, {"children", json::array({slice})}};
        json holder = {{"name", "WheelHolder"}, {"children", json::array({wheel})}};
        json objects = Common(n);
        objects.push_back(
            {{"name", "CategoryWheel"},
             {"components",
              {{{"type", "Animation"}, {"clipName", "Spin"}, {"clipLength", 1}, {"playAutomatically", false}},
               {{"type", "ZelCategorySelector"},
                {"categories", CategoryList(n)},
                {"randomize", randomize},
                {"victoryCanvas", "SeriesWon"}}}},
             {"children", json::array({json{{"name", "Pointer"}}, holder})}});
        testScenes["Wheel"] = json{{"objects", objects}}.dump();
        StartOn("Wheel");
        game = Get<ZelGameController>("GameController");
        selector = Get<ZelCategorySelector>("CategoryWheel");
    }

    // The copies the screen made, in order (the template stays first and hidden).
    std::vector<engine::SceneObject*> Copies(const std::string& parent) {
        // Starting at 1 leaves out the template at child 0. A parent that is not found gives an
        // empty list, so callers assert the size before they index. Copies of any active state are
        // returned.
        std::vector<engine::SceneObject*> out;
        engine::SceneObject* p = Object(parent);
        for (std::size_t i = 1; p && i < p->childCount(); ++i) out.push_back(p->GetChild(i));
        return out;
    }

    // The label can still show an earlier question, so waiting for a new one has to check
    // askingQuestion as well as this text.
    std::string Asked() { return TextAt("Panel/Text"); }

    ZelGameController* game = nullptr;
    // Set only by Wheel; it stays null in the grid tests.
    ZelCategorySelector* selector = nullptr;
};

// With three starting categories, buttons 0 to 2 are open whatever the records say, and a later
// one opens only when the category just before it is recorded as completed. The last case shows
// that only the direct predecessor counts: with C4 alone recorded, C4 itself stays locked because
// C3 is missing, yet C5 is open.
TEST_F(CategoryTest, LaterCategoriesOpenOneByOneAsThePreviousOnesAreWon) {
    struct Case {
        std::vector<std::string> completed;
        std::vector<bool> open;
    } cases[] = {
        {{}, {true, true, true, false, false}},
        {{"C3"}, {true, true, true, true, false}},
        {{"C3", "C4"}, {true, true, true, true, true}},
        {{"C4"}, {true, true, true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.completed.size());
        // The records are cleared before the grid is built, otherwise the completions of one case
        // would open buttons in the next.
        prefs->DeleteAll(PrefSpace::Basic);
        for (auto& name : c.completed) prefs->SetInt(PrefSpace::Basic, name + "Completed", 1);
        Grid(5);
        auto buttons = Copies("CategoryGrid");
        // An assertion rather than an expectation, since the loop below indexes five buttons.
        ASSERT_EQ(buttons.size(), 5u);
        EXPECT_FALSE(Object("CategoryGrid/Category")->activeSelf());
        for (std::size_t i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            auto* label = buttons[i]->Find("Text")->GetComponent<engine::Text>();
            auto* image = buttons[i]->GetComponent<engine::Image>();
            if (c.open[i]) {
                EXPECT_EQ(label->text, "C" + std::to_string(i + 1));
                EXPECT_FLOAT_EQ(image->color.r, 0.1f * float(i + 1));
            } else {
                EXPECT_EQ(label->text, "Must complete previous category");
                EXPECT_EQ(image->color, (engine::Color{0.5f, 0.5f, 0.5f, 1}));
            }
            // The category keeps a link to the button made for it, locked or not.
            EXPECT_EQ(Get<Category>("Categories/C" + std::to_string(i + 1))->categoryObject.get(),
                      buttons[i]);
        }
        // The first button is selected when the screen opens.
        EXPECT_EQ(engine::UISelection::Current(), buttons[0]);
    }
}

TEST_F(CategoryTest, AnOpenButtonStartsItsCategoryAndALockedOneDoesNothing) {
    Grid(5);
    auto buttons = Copies("CategoryGrid");
    // Index 3 is C4, which is locked. The click itself is still accepted, so its success proves
    // nothing; half a second is run so that a delayed start would show up in the two checks after
    // it.
    ASSERT_TRUE(buttons[3]->GetComponent<engine::Button>()->Click());
    e().RunFor(0.5);
    EXPECT_TRUE(Shown("CategoryGrid"));
    EXPECT_FALSE(game->askingQuestion);

    // Index 1 is C2, one of the three open from the start. The grid goes away within the click,
    // while the question may take up to a second to be asked.
    ASSERT_TRUE(buttons[1]->GetComponent<engine::Button>()->Click());
    EXPECT_FALSE(Shown("CategoryGrid"));
    ASSERT_TRUE(e().RunUntil([&] { return game->askingQuestion; }, 1));
    EXPECT_EQ(Asked(), "C2 a");
    EXPECT_EQ(game->currentCategory, "C2");
}

TEST_F(CategoryTest, TheGridIsAsTallAsItsRowsOfButtons) {
    Grid(7);
    // Seven buttons in three columns make three rows, and each row counts its cell and one
    // spacing: 3 * (100 + 10) = 330. The width keeps the 640 set in the scene.
    EXPECT_FLOAT_EQ(Get<UIRect>("CategoryGrid")->size.y, 330);
    EXPECT_FLOAT_EQ(Get<UIRect>("CategoryGrid")->size.x, 640);
}

TEST_F(CategoryTest, ACategoryWithAQuestionFileGivesTheControllerALoaderForIt) {
    Grid(3, 3, {2});
    // SetCategory counts from 0, so 1 is C2, the category given a loader.
    Get<ZelCategoryGrid>("CategoryGrid")->SetCategory(1);
    ZelDynamicXML* loader = game->dynamicXML.get();
    ASSERT_TRUE(loader);
    // The loader the controller gets sits on the controller's own object, not on the category's,
    // and carries over the category's address.
    EXPECT_EQ(&loader->object(), &game->object());
    EXPECT_EQ(loader->xmlAddress, "http://127.0.0.1:1/C2.xml");
    EXPECT_EQ(loader->addressType, AddressType::Online);

    // A category without one takes the loader away again.
    Get<ZelCategoryGrid>("CategoryGrid")->SetCategory(0);
    EXPECT_FALSE(game->dynamicXML);
}

TEST_F(CategoryTest, WheelSlicesShareTheCircle) {
    struct Case {
        // The angle is a whole number of degrees while the size is an exact fraction: 360 / 7 is
        // about 51.43, and the expected angle is 51, but the slice size stays 1/7.
        int categories;
        float angle;
    } cases[] = {{4, 90}, {7, 51}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.categories);
        Wheel(c.categories);
        EXPECT_FLOAT_EQ(selector->sliceAngle, c.angle);
        EXPECT_FLOAT_EQ(selector->sliceSize, 1.0f / float(c.categories));
        auto slices = Copies("CategoryWheel/WheelHolder/Wheel");
        ASSERT_EQ(slices.size(), std::size_t(c.categories));
        for (int i = 0; i < c.categories; ++i) {
            SCOPED_TRACE(i);
            engine::SceneObject* slice = slices[std::size_t(i)];
            // Slice i is turned by i times the whole angle, so with seven categories the last one
            // stands at 6 * 51 = 306 degrees.
            EXPECT_NEAR(slice->transform().localEulerAngles().z, std::fmod(c.angle * float(i), 360.0f), 1e-3);
            EXPECT_FLOAT_EQ(slice->Find("Slice")->GetComponent<engine::Image>()->fillAmount,
                            1.0f / float(c.categories));
            EXPECT_EQ(slice->Find("Text")->GetComponent<engine::Text>()->text, "C" + std::to_string(i + 1));
            // The icon is turned half a slice further within its slice, 45 degrees for four
            // categories, which puts it along the slice's middle.
            EXPECT_NEAR(slice->Find("Icon")->transform().localEulerAngles().z, c.angle / 2, 1e-3);
        }
    }
}

TEST_F(CategoryTest, TheWheelPlaysASeriesAndHandsOverItsVictoryScreenForTheLast) {
    Wheel(4);
    EXPECT_EQ(game->questions.size(), 2u) << "the first category's questions are handed over at once";
    EXPECT_EQ(TextOr(game->questions[0].question), "C1 a");
    engine::SceneObject* wheel = Object("CategoryWheel/WheelHolder/Wheel");
    // Three rounds for four categories, because each round ends by checking the questions of the
    // category after it; the third round already looks at C4.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // The wheel turns towards negative angles, which read back as 360 minus the turn: in round
        // 1 the angle is 270 and the expression gives 90.
        EXPECT_NEAR(std::fmod(360 - wheel->transform().localEulerAngles().z, 360.0f), 90.0f * float(round),
                    1e-3)
            << "the current category faces the pointer";
        // The slice is fetched before StartGame, which hides it and moves currentCategory on.
        engine::Ref<engine::SceneObject> slice =
            Get<Category>("Categories/C" + std::to_string(round + 1))->categoryObject;
        selector->StartGame();
        EXPECT_FALSE(slice->activeSelf());
        EXPECT_TRUE(Get<Category>("Categories/C" + std::to_string(round + 1))->alreadyUsed);
        EXPECT_EQ(selector->currentCategory, round + 1);
        // The controller keeps "Won" in rounds 0 and 1. In round 2 the index has become 3, the
        // last of the four, and the controller holds "SeriesWon".
        EXPECT_EQ(game->victoryCanvas.get(), round < 2 ? Object("Won") : Object("SeriesWon"));
        const std::string first = "C" + std::to_string(round + 1) + " a";
        EXPECT_TRUE(e().RunUntil([&] { return game->askingQuestion && Asked() == first; }, 1)) << Asked();
        // Back on the wheel for the next one.
        Object("CategoryWheel")->SetActive(false);
        Object("CategoryWheel")->SetActive(true);
        // Switching the wheel's object off and on is enough to hand over the next category's
        // questions; StartGame has not been called for it yet.
        EXPECT_EQ(TextOr(game->questions[0].question), "C" + std::to_string(round + 2) + " a");
    }
}

// The shipped category screens name their categories, the locked ones and the wheel's pointer in the
// app's language; the names the records and the controller use stay the categories' own.
TEST_F(CategoryTest, TheShippedScreensNameTheCategoriesInTheAppsLanguage) {
    struct Case {
        const char* language;
        const char* first;   // the grid's first button
        const char* locked;  // the grid's third, locked at the first start
        const char* pointer;
    };
    const Case cases[] = {
        {"English", "Animals", "Must complete previous category", "The pointer points at: "},
        {"Japanese", "どうぶつ", "まえの カテゴリーを クリアしてね", "ルーレットの やじるし: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // The language is set before the scene starts, on an instance shared by both cases, so
        // each case has to set its own.
        platform::Localization::Instance().SetLanguage(c.language);
        StartOn("CS_Categories");
        e().Frame();
        std::vector<engine::SceneObject*> buttons;  // the drawn copies, after the heading and the template
        for (auto* b : Copies("CategoryGrid"))
            if (b->activeSelf()) buttons.push_back(b);
        // Indexes 0 and 2 are read next, so at least three drawn buttons are required.
        ASSERT_GE(buttons.size(), 3u);
        EXPECT_EQ(buttons[0]->Find("Text")->GetComponent<engine::Text>()->text, c.first);
        EXPECT_EQ(buttons[2]->Find("Text")->GetComponent<engine::Text>()->text, c.locked);
        // The record name stays "Animals" under Japanese too, although the button shows a
        // translated name.
        EXPECT_EQ(Get<Category>("Categories/Animals")->categoryName, std::optional<std::string>("Animals"));

        StartOn("CS_CategoryWheel");
        e().Frame();
        auto* wheel = Get<ZelCategorySelector>("CategoryWheel");
        ASSERT_NE(wheel, nullptr);
        ASSERT_GE(wheel->currentCategory, 0);
        // The current category is taken from the selector and not assumed to be the first. The
        // checks before and after this line keep the index from being negative and the pointer
        // from being null.
        const Category* next = wheel->categories[std::size_t(wheel->currentCategory)].get();
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(TextAt("CategoryWheel/Pointer"), c.pointer + next->ShownName());
    }
}

TEST_F(CategoryTest, ShuffledCategoriesKeepTheirOwnQuestions) {
    // Raw 1 then 0 …: the first draw swaps the first two categories, every later draw keeps its place.
    ScriptRandom({1});
    Wheel(3, true);
    // The swap leaves the order C2, C1, C3. The controller must then hold the questions of the
    // category now in front, and not those of the one listed first in the scene.
    EXPECT_EQ(TextOr(selector->categories[0]->categoryName), "C2");
    EXPECT_EQ(TextOr(game->questions[0].question), "C2 a");
}

}  // namespace
}  // namespace quiztest
