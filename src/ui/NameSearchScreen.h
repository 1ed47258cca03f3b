#pragma once
// Search by name: name, then SSN, then additional code (see SearchScreen).

#include "ui/SearchScreen.h"

class NameSearchScreen : public SearchScreen
{
    Q_OBJECT
public:
    explicit NameSearchScreen(UiContext& ctx);
};
