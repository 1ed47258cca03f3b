#pragma once
// Search by SSN: SSN, then additional code (see frmSearchScreen).

#include "search/frmSearchScreen.h"

class frmSearchbySSN : public frmSearchScreen
{
    Q_OBJECT
public:
    explicit frmSearchbySSN(UiContext& ctx);
};
