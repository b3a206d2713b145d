#pragma once

// Hands the program's title and version, fixed by the build, to Qt, where
// the settings store and the About window read them; sets the program's icon
// and a style that reads no picture file before it is drawn. Call it before
// the first window is made.
void applyAppIdentity();
