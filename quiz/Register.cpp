/*
 * Binds string names to the C++ component types of the quizzes in the engine's single registry.
 * The two chemistry groups go in first through their own functions, and the trivia and ranking
 * types are then added one by one. Each string repeats its class name without the namespace.
 */
#include "quiz/Register.h"

#include "engine/reflect/Registry.h"
#include "quiz/UIRanking.h"
#include "quiz/chemistry/CardQuiz.h"
#include "quiz/chemistry/ChemistryQuiz.h"
#include "quiz/trivia/Category.h"
#include "quiz/trivia/CategoryMath.h"
#include "quiz/trivia/UIFillMirror.h"
#include "quiz/trivia/UIPictureName.h"
#include "quiz/trivia/UIRect.h"
#include "quiz/trivia/UITextLine.h"
#include "quiz/trivia/ZelAnimateColors.h"
#include "quiz/trivia/ZelAnimateUI.h"
#include "quiz/trivia/ZelContinueHint.h"
#include "quiz/trivia/ZelCategoryGrid.h"
#include "quiz/trivia/ZelCategorySelector.h"
#include "quiz/trivia/ZelDynamicGrid.h"
#include "quiz/trivia/ZelDynamicXML.h"
#include "quiz/trivia/ZelExitApp.h"
#include "quiz/trivia/ZelGameControllerBase.h"
#include "quiz/trivia/ZelGlobalMusic.h"
#include "quiz/trivia/ZelLoadLevel.h"
#include "quiz/trivia/ZelLockLevelButton.h"
#include "quiz/trivia/ZelPause.h"
#include "quiz/trivia/ZelPlaySound.h"
#include "quiz/trivia/ZelSelectButton.h"
#include "quiz/trivia/ZelToggleSound.h"
#include "quiz/trivia/ZelWheelPointer.h"
#include "quiz/trivia/ZelTurnText.h"

void RegisterQuizComponents() {
    engine::Registry& r = engine::Registry::Instance();
    // The card quiz keeps its own list at the end of CardQuiz.cpp, which in turn adds the element
    // cards, so a new card component belongs there and not here.
    ChemistryQuorrel::RegisterCardQuizComponents();
    ChemistryQuorrel::RegisterChemistryQuizComponents();
    // The string is the key and the template argument the type behind it. They are written
    // separately: renaming the class leaves scene files working, while changing the string cuts
    // off the files that use the old one.
    r.Add<Zelvora::UIRect>("UIRect");
    r.Add<Zelvora::Category>("Category");
    r.Add<Zelvora::CategoryMath>("CategoryMath");
    r.Add<Zelvora::ZelDynamicXML>("ZelDynamicXML");
    r.Add<Zelvora::ZelGameController>("ZelGameController");
    r.Add<Zelvora::ZelGameControllerCustom>("ZelGameControllerCustom");
    r.Add<Zelvora::ZelCategoryGrid>("ZelCategoryGrid");
    r.Add<Zelvora::ZelCategorySelector>("ZelCategorySelector");

    r.Add<Zelvora::UIFillMirror>("UIFillMirror");
    r.Add<Zelvora::UITextLine>("UITextLine");
    r.Add<Zelvora::UIPictureName>("UIPictureName");
    r.Add<Zelvora::ZelTurnText>("ZelTurnText");
    r.Add<Zelvora::ZelContinueHint>("ZelContinueHint");
    r.Add<Zelvora::ZelWheelPointer>("ZelWheelPointer");
    r.Add<Zelvora::ZelDynamicGrid>("ZelDynamicGrid");
    r.Add<Zelvora::ZelGlobalMusic>("ZelGlobalMusic");
    r.Add<Zelvora::ZelPlaySound>("ZelPlaySound");
    r.Add<Zelvora::ZelToggleSound>("ZelToggleSound");
    r.Add<Zelvora::ZelSelectButton>("ZelSelectButton");
    r.Add<Zelvora::ZelPause>("ZelPause");
    r.Add<Zelvora::ZelLoadLevel>("ZelLoadLevel");
    r.Add<Zelvora::ZelAnimateUI>("ZelAnimateUI");
    r.Add<Zelvora::ZelAnimateColors>("ZelAnimateColors");
    r.Add<Zelvora::ZelLockLevelButton>("ZelLockLevelButton");
    r.Add<Zelvora::ZelExitApp>("ZelExitApp");
    r.Add<Zelvora::ZelShareByMail>("ZelShareByMail");
    // The ranking types stand in the global namespace. The slot types are needed beside UIRanking
    // because it looks for them on the objects it copies from the scene's templates.
    r.Add<UIRanking>("UIRanking");
    r.Add<UIRankingSlot>("UIRankingSlot");
    r.Add<UIRankingWinSlot>("UIRankingWinSlot");
}
