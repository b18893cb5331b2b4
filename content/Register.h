#pragma once

// Registers every component of content delivery (and the platform components its scenes use: the video
// player and the permission prompt), so scene files can name them. Safe to call more than once.
void RegisterContentComponents();
