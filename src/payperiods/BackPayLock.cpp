// The pay period screen and the record's edit lock: a record is edited on one
// workstation at a time. The screen takes the lock when it opens a found
// record or stores a new record's first period, and holds it until it
// unloads. Without the lock the record is open for viewing only: the texts
// stay as stored and every action that writes is refused.

#include "payperiods/BackPayCalc.h"

namespace Msg
{
const QString ViewOnly = QStringLiteral("This record is open for viewing only: it is being edited on another "
                                        "workstation.  Nothing has been changed.");
} // namespace Msg

namespace BackPayText
{
const QString WindowTitle = QStringLiteral("Pay Period Data");
const QString ViewOnlyMark = QStringLiteral(" (view only)");
} // namespace BackPayText

void BackPayCalc::takeEditLock(const QString& ssn, const QString& code, LockHolder& holder)
{
    m_lock.reset();
    if (!editLocking) {
        viewOnly = false;
        return;
    }
    m_lock = RecordLock::take(s.DatabasePath, ssn, code, &holder);
    viewOnly = !m_lock;
}

void BackPayCalc::tellEditedElsewhere(const LockHolder& holder)
{
    // No title: the box shows the application title.
    m_prompter.message(RecordLock::editedElsewhereText(holder), QString(), MsgIcon::Information, MsgButtons::Ok);
}

void BackPayCalc::releaseEditLock()
{
    m_lock.reset();
    viewOnly = false;
}

bool BackPayCalc::refusedWhileViewOnly()
{
    if (!viewOnly)
        return false;
    m_prompter.message(Msg::ViewOnly, QString(), MsgIcon::Information, MsgButtons::Ok);
    changed();
    return true;
}
