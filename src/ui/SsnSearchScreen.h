#pragma once
// Search by SSN: SSN, then additional code (see SearchScreen).

#include "ui/SearchScreen.h"

class SsnSearchScreen : public SearchScreen
{
    Q_OBJECT
public:
    explicit SsnSearchScreen(UiContext& ctx);
};
