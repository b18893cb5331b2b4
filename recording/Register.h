#pragma once

// Registers the voice-message, lock and screenshot components by name. Safe to call more than once.
void RegisterRecordingComponents();
