#pragma once
#include <QString>

// Every apostrophe doubled, so that the text can stand between apostrophes.
// The program binds its statement values as parameters; this serves the notes,
// which are kept in this form.
QString QuoteSql(const QString& text);
// The inverse: every doubled apostrophe made single again.
QString UnquoteSql(const QString& text);
