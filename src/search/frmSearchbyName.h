#pragma once
// Search by name: name, then SSN, then additional code (see frmSearchScreen).

#include "search/frmSearchScreen.h"

class frmSearchbyName : public frmSearchScreen
{
    Q_OBJECT
public:
    explicit frmSearchbyName(UiContext& ctx);
};
