#pragma once

// Registers every quiz component by name, so scene files can use them. Safe to call more than once.
void RegisterQuizComponents();
