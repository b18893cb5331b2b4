#pragma once

// Registers the engine's and the platform's components and every component of the app shell, so scene
// files can name them. Safe to call more than once.
void RegisterAppComponents();
