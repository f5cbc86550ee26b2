// Start-up and shut-down of the framework: each program calls framework_startup once
// before it makes any framework object and framework_shutdown once at the end. Further
// calls of either change nothing.
#pragma once

#include <string>

// Runs the units' start-up steps in order: type ids, the full-string registry, the file
// unit's lock, the encoding registries, the default locale.
void framework_startup();
// True from framework_startup until framework_shutdown: what needs the registries (texts
// shaped for drawing, full strings) checks it to fail loudly instead of drawing nothing.
bool framework_started();
// Frees the registries in reverse order. The program then returns from main with exit
// code 0 itself: ending the process here would skip its own destructors.
void framework_shutdown();

// The locale text layout uses when an element carries no language of its own: "en", "US"
// and an empty variant after start-up, cleared by shut-down. Written only by start-up and
// shut-down, on the main thread.
extern std::string gDefaultLanguage;
extern std::string gDefaultCountry;
extern std::string gDefaultVariant;
