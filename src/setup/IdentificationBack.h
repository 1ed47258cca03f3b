#pragma once
// Back of the identification screen: the question asked before the piece of
// work ends, when the pay period screen holds a begun row not yet written.

#include "app/AppState.h"
#include "app/Prompter.h"

enum class IdentificationBackChoice {
    Stay, // Cancel: the screen stays as it is
    SaveThenLeave, // Yes: the identification screen's Save runs, then the work ends
    Leave, // No, or nothing unsaved: the work ends
};

IdentificationBackChoice AskIdentificationBack(const AppState& s, Prompter& p);
