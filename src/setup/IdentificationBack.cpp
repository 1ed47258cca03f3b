#include "setup/IdentificationBack.h"

IdentificationBackChoice AskIdentificationBack(const AppState& s, Prompter& p)
{
    if (!s.RecordUnsaved)
        return IdentificationBackChoice::Leave;
    const MsgAnswer a
        = p.message(QStringLiteral("Current record will be lost if returning to Main page without saving. ")
                + QStringLiteral("Do you want to save the data before returning?"),
            QStringLiteral("Warning"), MsgIcon::Warning, MsgButtons::YesNoCancel);
    switch (a) {
    case MsgAnswer::Cancel:
        return IdentificationBackChoice::Stay;
    case MsgAnswer::Yes:
        return IdentificationBackChoice::SaveThenLeave;
    default:
        return IdentificationBackChoice::Leave;
    }
}
