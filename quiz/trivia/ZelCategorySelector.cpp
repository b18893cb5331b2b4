/*
 * Plays a series of categories, shown as slices of a wheel when the scene has one and as grid
 * buttons otherwise. Start builds the slices or buttons and ends by choosing currentCategory.
 * SetCategory makes a choice and sends its questions; StartGame starts the chosen category, hides
 * its slice or button and moves currentCategory on. The next enable then calls SetCategory with
 * the new index, so the two methods take turns through the series.
 */
#include "quiz/trivia/ZelCategorySelector.h"

#include "engine/anim/Animation.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "quiz/trivia/Category.h"
#include "quiz/trivia/CategoryMessages.h"
#include "quiz/trivia/QuizRandom.h"
#include "quiz/trivia/SceneTools.h"
#include "quiz/trivia/ZelDynamicXML.h"
#include "quiz/trivia/ZelGameControllerBase.h"

namespace Zelvora {
namespace {

const engine::Vec3 kDepthAxis{0, 0, 1};

// Name, icon and the category's own object, as both the wheel and the grid show them.
void Dress(engine::SceneObject& copy, Category& category) {
    if (auto* label = ComponentAt<engine::Text>(&copy, "Text")) label->text = category.ShownName();
    // StartGame hides the category through this reference once it has been played.
    category.categoryObject = &copy;
    if (auto* icon = ComponentAt<engine::Image>(&copy, "Icon")) icon->sprite = category.categoryIcon;
}

}  // namespace

void ZelCategorySelector::Describe(engine::Schema<ZelCategorySelector>& s) {
    using C = ZelCategorySelector;
    s.field("categoryWheelObject", &C::categoryWheelObject)
        .field("categoryGridObject", &C::categoryGridObject);
    s.field("wheelPointer", &C::wheelPointer).field("categoryObject", &C::categoryObject);
    s.field("thisTransform", &C::thisTransform).field("gameController", &C::gameController);
    s.field("categories", &C::categories).field("currentCategory", &C::currentCategory);
    s.field("sliceSize", &C::sliceSize).field("sliceAngle", &C::sliceAngle);
    s.field("categoriesToVictory", &C::categoriesToVictory).field("victoryCanvas", &C::victoryCanvas);
    s.field("soundVictory", &C::soundVictory).field("randomize", &C::randomize);
    s.op("SetCategory", &C::SetCategory).op("StartGame", &C::StartGame);
}

engine::SceneObject* ZelCategorySelector::Wheel() const {
    // Whether this finds an object decides between wheel and grid, both when building and when
    // choosing.
    return ChildAt(categoryWheelObject.get(), "WheelHolder/Wheel");
}

void ZelCategorySelector::OnEnable() {
    if (started_) SetCategory(currentCategory);
}

void ZelCategorySelector::Start() {
    engine::Engine& e = engine();
    // Shuffled before anything is built, since slice angles, button listeners and currentCategory
    // all rely on positions in this list.
    if (randomize) QuizRandom::Shuffle(categories);
    if (engine::SceneObject* found = e.Find("CategoryWheel")) categoryWheelObject = found;
    if (engine::SceneObject* found = e.Find("CategoryGrid")) categoryGridObject = found;
    if (engine::SceneObject* found = e.Find("CategoryWheel/Pointer")) wheelPointer = found;
    if (engine::SceneObject* found = e.Find("CategoryWheel/WheelHolder/Wheel/Category"))
        categoryObject = found;
    if (engine::SceneObject* found = e.Find("CategoryGrid/Category")) categoryObject = found;
    if (!thisTransform) thisTransform = &object();
    if (engine::SceneObject* found = e.FindWithTag("GameController")) gameController = found;
    started_ = true;

    const int n = int(categories.size());
    engine::SceneObject* templ = categoryObject.get();
    engine::SceneObject* wheel = Wheel();
    if (n > 0 && templ && wheel) {
        // sliceSize is the filled share of a full circle and sliceAngle the turn in degrees: 8
        // categories give 0.125 and 45.
        sliceSize = 1.0f / float(n);
        sliceAngle = float(360 / n);
        for (index = 0; index < n; ++index) {
            Category* category = categories[std::size_t(index)].get();
            // An unset entry leaves its slice of the circle empty, because the angle below follows
            // the index and not the number of slices made.
            if (!category) continue;
            engine::SceneObject* slice = CloneObject(*templ, wheel);
            if (!slice) break;
            slice->SetActive(true);
            slice->transform().localRotation = engine::AngleAxis(sliceAngle * float(index), kDepthAxis);
            if (auto* image = ComponentAt<engine::Image>(slice, "Slice")) {
                image->color = category->categoryColor;
                image->SetFillAmount(sliceSize);
            }
            Dress(*slice, *category);
            if (engine::SceneObject* icon = ChildAt(slice, "Icon")) {
                // Into the middle of its slice, around the wheel's centre.
                const engine::Quat half = engine::AngleAxis(sliceAngle * 0.5f, kDepthAxis);
                engine::Transform& t = icon->transform();
                // The slice's own turn comes on top of this one. With 4 categories the icon turns
                // 45 degrees inside its slice, so in slice 1, itself at 90, it ends up at 135.
                t.localPosition = engine::Rotate(half, t.localPosition);
                t.localRotation = half * t.localRotation;
            }
        }
        templ->SetActive(false);
    } else if (n > 0 && templ && categoryGridObject) {
        engine::Ref<ZelCategorySelector> self(this);
        for (index = 0; index < n; ++index) {
            Category* category = categories[std::size_t(index)].get();
            if (!category) continue;
            engine::SceneObject* button = CloneObject(*templ, categoryGridObject.get());
            if (!button) break;
            button->SetActive(true);
            Dress(*button, *category);
            if (auto* press = button->GetComponent<engine::Button>()) {
                // Press actions copied from the template go first, so that the button only chooses
                // its category.
                press->onClick.bindings.clear();
                press->onClick.RemoveAllListeners();
                // The listener needs a fixed value; the member index changes with each pass of the
                // loop.
                const int i = index;
                press->onClick.AddListener([self, i] {
                    if (self) self->SetCategory(i);
                });
            }
        }
        templ->SetActive(false);
    }
    // Start makes the first choice itself, as OnEnable does nothing until started_ is set.
    SetCategory(currentCategory);
}

void ZelCategorySelector::SetCategory(int setValue) {
    // Running past the end is the normal finish of a series and is logged as such; a negative
    // index or an unset entry is ignored silently. In each case currentCategory keeps its value.
    if (setValue < 0 || setValue >= int(categories.size()) || !categories[std::size_t(setValue)]) {
        if (!categories.empty() && setValue >= int(categories.size()))
            engine::Log::Infof("Every category of the series has been played");
        return;
    }
    // The chosen category is the one the next start plays, on the wheel and in the grid alike.
    currentCategory = setValue;
    Category& category = *categories[std::size_t(setValue)];
    if (!category.subcategories.empty()) category.UpdateSubcategories();
    if (engine::SceneObject* wheel = Wheel()) {
        // Turning the wheel back by the slice's own angle brings the chosen slice to the zero
        // position: with 4 categories, slice 2 sits at 180 and the wheel turns to -180.
        wheel->transform().localRotation =
            engine::AngleAxis(-float(currentCategory) * sliceAngle, kDepthAxis);
        if (auto* animation = categoryWheelObject->GetComponent<engine::Animation>()) animation->Play();
        SendQuestions(gameController.get(), category.questions);
    } else if (categoryGridObject) {
        SendQuestions(gameController.get(), category.questions);
    }
}

void ZelCategorySelector::StartGame() {
    // currentCategory may stand one past the last category after the final start, so it is checked
    // again here.
    if (currentCategory < 0 || currentCategory >= int(categories.size()) ||
        !categories[std::size_t(currentCategory)]) {
        engine::Log::Warningf("ZelCategorySelector: there is no category {} to start", currentCategory);
        return;
    }
    Category& category = *categories[std::size_t(currentCategory)];
    engine::SceneObject* controller = gameController.get();
    // Stays null without a controller object or without this component on it; the game is still
    // told to start, but gets no loader or victory screen from here.
    auto* plain = controller ? controller->GetComponent<ZelGameController>() : nullptr;
    if (category.object().GetComponent<ZelDynamicXML>()) {
        // The copy made for an earlier start is destroyed before its reference is overwritten, so
        // copies don't pile up.
        if (loaderCopy_) engine().Destroy(loaderCopy_.get());
        engine::SceneObject* copy = CloneObject(category.object(), nullptr);
        if (copy) {
            copy->SetActive(true);
            loaderCopy_ = copy;
            if (plain) plain->dynamicXML = copy->GetComponent<ZelDynamicXML>();
        }
    }
    SendStartGame(controller);
    SetShown(category.categoryObject.get(), false);
    category.alreadyUsed = true;
    // Moved on only after the steps above, which work on the category just started.
    ++currentCategory;
    // The index has already moved on here: with categoriesToVictory at 3, starting category 2
    // makes it 3, and that game receives the series' victory screen and sound.
    if (currentCategory == categoriesToVictory && plain) {
        plain->victoryCanvas = victoryCanvas;
        plain->soundVictory = soundVictory;
    }
}

}  // namespace Zelvora
