#pragma once
// The quizzes draw from the engine's one source of chance.
#include "engine/core/Random.h"

namespace Zelvora {

using QuizRandom = engine::Random;

}  // namespace Zelvora
