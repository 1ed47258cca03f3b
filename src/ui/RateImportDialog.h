#pragma once
// RateImportDialog: the preview of Tools > Import Interest Rates. Lists the rows
// a rate file would add or change, the table's values and the file's side by
// side, and asks whether to apply them: Yes accepts, No (or closing) rejects.
// The rows and texts come from RateImport.h.

#include "rates/RateImport.h"

#include <QDialog>

struct AppState;
class Prompter;
class QTableWidget;

class RateImportDialog : public QDialog
{
    Q_OBJECT
public:
    explicit RateImportDialog(const RateImport::Plan& plan, QWidget* parent = nullptr);

    QTableWidget* grid() const { return changesGrid; }

    // The whole road: file dialog, checks, this preview, the changes written.
    // True when the table changed (and s.RateTable was read again).
    static bool Import(AppState& s, Prompter& p, QWidget* parent);

private:
    QTableWidget* changesGrid;
};
