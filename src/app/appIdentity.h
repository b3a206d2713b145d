#pragma once

// Hands the program's title and version, fixed by the build, to Qt, where
// the settings store and the About window read them.
void applyAppIdentity();
