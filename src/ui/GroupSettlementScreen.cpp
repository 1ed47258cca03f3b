/*
 * Runs the settlement import from the first question to the saved summary. Import calls AskOptions
 * for the repeat choice and RunImport for the work, and a modal summary opens only if RunImport
 * hands one back. RunImport first checks the chosen file, which also yields the total for the
 * progress bar, then imports it with a callback that moves the bar and listens for Cancel. The
 * resulting SettlementSummary is copied into the dialog, so the table and the CSV written by
 * saveTo come from the same data.
 */
#include "ui/GroupSettlementScreen.h"

#include "common/PrivateFiles.h"
#include "common/WriteError.h"
#include "app/HelpMenu.h"
#include "store/Database.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>

void GroupSettlementScreen::Import(AppState& s, Prompter& p, QWidget* parent)
{
    bool allowRepeat = false;
    if (!AskOptions(s, p, parent, allowRepeat))
        return;
    // A null result needs no message here: RunImport has already reported a fault or a cancelled
    // import, and choosing no file is silent. The unique_ptr deletes the dialog once exec returns.
    if (auto dlg = RunImport(s, p, parent, allowRepeat))
        dlg->exec();
}

// The box lives on the stack and owns its child widgets, so everything built here is gone on
// return. The caller's allowRepeat is written only after Choose File; on Cancel it keeps the value
// it came in with.
bool GroupSettlementScreen::AskOptions(AppState& s, Prompter& p, QWidget* parent, bool& allowRepeat)
{
    QDialog box(parent);
    box.setObjectName(QStringLiteral("dlgSettlementOptions"));
    box.setWindowTitle(SettlementMsg::Title);
    auto* text = new QLabel(QStringLiteral("Choose a settlement file: one line per employee and pay period, with the "
                                           "columns %1.")
                                .arg(SettlementReader::columnList()),
        &box);
    text->setWordWrap(true);
    auto* allowRepeatCheck = new QCheckBox(QStringLiteral("&Store a second record for employees already imported"), &box);
    allowRepeatCheck->setObjectName(QStringLiteral("chkAllowRepeat"));
    auto* helpButton = new QPushButton(QStringLiteral("&Help on the File Layout"), &box);
    helpButton->setObjectName(QStringLiteral("cmdHelp"));
    auto* chooseButton = new QPushButton(QStringLiteral("&Choose File..."), &box);
    chooseButton->setObjectName(QStringLiteral("cmdChoose"));
    chooseButton->setDefault(true);
    auto* cancelButton = new QPushButton(QStringLiteral("Cancel"), &box);
    cancelButton->setObjectName(QStringLiteral("cmdCancel"));
    // Help neither accepts nor rejects the box, so the clerk can read the layout and still choose
    // a file afterwards. Capturing by reference is sound because exec keeps this call, and with it
    // s and p, alive while the button exists.
    QObject::connect(helpButton, &QPushButton::clicked, &box,
        [&s, &p] { HelpMenu::OpenDocument(s, p, HelpMenu::GroupSettlementDocument); });
    QObject::connect(chooseButton, &QPushButton::clicked, &box, &QDialog::accept);
    QObject::connect(cancelButton, &QPushButton::clicked, &box, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(helpButton);
    buttons->addStretch();
    buttons->addWidget(chooseButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(text);
    layout->addWidget(allowRepeatCheck);
    layout->addLayout(buttons);
    box.resize(560, box.sizeHint().height());
    if (box.exec() != QDialog::Accepted)
        return false;
    allowRepeat = allowRepeatCheck->isChecked();
    return true;
}

std::unique_ptr<GroupSettlementScreen> GroupSettlementScreen::RunImport(
    AppState& s, Prompter& p, QWidget* parent, bool allowRepeat)
{
    const QString path = p.openFile(QStringLiteral("Settlement files (*.csv);;All files (*)"));
    if (path.isEmpty())
        return nullptr;
    // Shared ending for the failures below. The busy state is cleared first because
    // CheckSettlementFile can throw between the two setBusy calls, which skips the second one. It
    // returns nullptr so that each catch block can report and leave in one statement.
    auto fault = [&](const QString& text, MsgIcon icon) {
        p.setBusy(false);
        p.message(text, SettlementMsg::Title, icon, MsgButtons::Ok);
        return nullptr;
    };
    int total = 0;
    // The import reads the rate table itself, at its start.
    const QString location = s.DatabasePath;
    // The check comes before any progress window exists, so a file it rejects never reaches
    // ImportSettlement. Its count becomes both the range of the bar and the total passed to the
    // import.
    try {
        p.setBusy(true);
        total = CheckSettlementFile(path);
        p.setBusy(false);
    } catch (const SettlementFileError& e) {
        return fault(SettlementMsg::fileFault(e), MsgIcon::Warning);
    }

    QProgressDialog progress(parent);
    progress.setObjectName(QStringLiteral("dlgSettlementProgress"));
    progress.setWindowTitle(SettlementMsg::Title);
    progress.setWindowModality(Qt::ApplicationModal);
    // Zero makes the window appear without Qt's usual delay for short operations.
    progress.setMinimumDuration(0);
    progress.setRange(0, total);
    // By default the dialog resets and hides itself when the value reaches the maximum. With both
    // switches off it stays up after the last step until close() is called below.
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    SettlementSummary summary;
    try {
        summary = ImportSettlement(
            location, path, total,
            [&](int done, int all) {
                progress.setLabelText(SettlementMsg::progress(done, all));
                progress.setValue(done);
                // The import calls back in the middle of its work, so pending events are handled
                // here; otherwise a click on Cancel might not be noticed by the test that follows.
                // Returning true carries on, false asks the import to stop.
                QApplication::processEvents();
                if (!progress.wasCanceled())
                    return true;
                // Cancel discards everything done so far: asked first.
                if (p.message(SettlementMsg::confirmStop(done, all), SettlementMsg::StopTitle, MsgIcon::Warning,
                        MsgButtons::YesNo)
                    == MsgAnswer::Yes)
                    return false;
                // When the clerk decides to go on, reset clears the cancelled flag; without it the
                // next callback would put the same question again. It also empties the bar, so the
                // value is set back to the work done.
                progress.reset();
                progress.setValue(done);
                return true;
            },
            allowRepeat);
    } catch (const SettlementFileError& e) {
        // The progress window is application modal, so it is closed before the message box opens.
        // The same order is kept for a database error.
        progress.close();
        return fault(SettlementMsg::fileFault(e), MsgIcon::Warning);
    } catch (const DbError& e) {
        progress.close();
        return fault(e.msg, MsgIcon::Critical);
    }
    progress.close();
    // A confirmed stop comes back as a flag in the summary, not as an exception, and gets an
    // information message instead of a table.
    if (summary.cancelled) {
        p.message(SettlementMsg::cancelled(), SettlementMsg::Title, MsgIcon::Information, MsgButtons::Ok);
        return nullptr;
    }
    return std::make_unique<GroupSettlementScreen>(summary, path, p, parent);
}

// The summary and file name are copied, but the prompter is kept by reference and must outlive the
// dialog. The file name serves the window title and later the suggested name for saving.
GroupSettlementScreen::GroupSettlementScreen(
    const SettlementSummary& summary, const QString& file, Prompter& p, QWidget* parent)
    : QDialog(parent)
    , m_summary(summary)
    , m_file(file)
    , m_prompter(p)
{
    setObjectName(QStringLiteral("frmGroupSettlement"));
    setWindowTitle(SettlementMsg::Title + QStringLiteral(" - ") + QFileInfo(file).fileName());

    countsLabel = new QLabel(SettlementMsg::counts(summary), this);
    countsLabel->setObjectName(QStringLiteral("lblCounts"));
    noteLabel = new QLabel(summary.note, this);
    noteLabel->setObjectName(QStringLiteral("lblNote"));
    noteLabel->setWordWrap(true);
    noteLabel->setVisible(!summary.note.isEmpty());

    const QStringList header = SettlementSummaryHeader();
    const std::vector<QStringList> rows = SettlementSummaryRows(summary);
    summaryGrid = new QTableWidget(int(rows.size()), int(header.size()), this);
    summaryGrid->setObjectName(QStringLiteral("grdSummary"));
    summaryGrid->setAccessibleName(QStringLiteral("Records of the settlement"));
    summaryGrid->setHorizontalHeaderLabels(header);
    summaryGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    summaryGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    summaryGrid->verticalHeader()->setVisible(false);
    // The refused employees come first: highlighted.
    const int refused = summary.refusedCount();
    const QColor refusedColor(255, 228, 225);
    for (int r = 0; r < int(rows.size()); ++r) {
        // The second bound guards against a row shorter than the header: its remaining cells
        // simply stay without an item.
        for (int c = 0; c < int(header.size()) && c < rows[r].size(); ++c) {
            auto* item = new QTableWidgetItem(rows[r][c]);
            // Counts and amounts read best aligned on the right.
            if (c >= 3 && c <= 7)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The colour goes by position alone. With a refusedCount of 2, rows 0 and 1 are
            // coloured, so this relies on SettlementSummaryRows putting one row per refused
            // employee at the top.
            if (r < refused)
                item->setBackground(refusedColor);
            // The last column holds the longest texts, so the tooltip gives the whole text even
            // when the cell cuts it short.
            if (c == header.size() - 1)
                item->setToolTip(rows[r][c]);
            // The table takes ownership of the item.
            summaryGrid->setItem(r, c, item);
        }
    }
    summaryGrid->resizeColumnsToContents();
    // The Status column (the last) takes the rest of the width, and at least
    // enough for a refusal to be read.
    const int status = int(header.size()) - 1;
    // This has to follow resizeColumnsToContents, which would overwrite the width. A content width
    // of 300 is raised to 420, while 600 stays as it is.
    summaryGrid->setColumnWidth(status, std::max(summaryGrid->columnWidth(status), 420));
    summaryGrid->horizontalHeader()->setStretchLastSection(true);

    saveButton = new QPushButton(QStringLiteral("&Save as CSV..."), this);
    saveButton->setObjectName(QStringLiteral("cmdSave"));
    closeButton = new QPushButton(QStringLiteral("&Close"), this);
    closeButton->setObjectName(QStringLiteral("cmdClose"));
    closeButton->setDefault(true);
    connect(saveButton, &QPushButton::clicked, this, &GroupSettlementScreen::saveClicked);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(countsLabel);
    layout->addWidget(noteLabel);
    layout->addWidget(summaryGrid);
    layout->addLayout(buttons);
    resize(1100, 520);
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failure before
// that leaves an existing file at the path as it was. Failures arrive as one of two exception
// types, and both become false plus a reason, which is dropped when the caller passes no string.
bool GroupSettlementScreen::saveTo(const QString& path, QString* why)
{
    QSaveFile f(path);
    try {
        PrivateFiles::open(f);
        WriteSettlementSummaryCsv(f, m_summary);
        commitChecked(f);
    } catch (const SettlementFileError& e) {
        if (why)
            *why = e.text();
        return false;
    } catch (const WriteError& e) {
        if (why)
            *why = e.reason;
        return false;
    }
    return true;
}

void GroupSettlementScreen::saveClicked()
{
    const QFileInfo source(m_file);
    // The suggestion lies beside the settlement file: "march.csv" gives "march-summary.csv".
    // completeBaseName removes only the last suffix, so "plant.march.csv" gives
    // "plant.march-summary.csv".
    const QString suggested = source.dir().filePath(source.completeBaseName() + QStringLiteral("-summary.csv"));
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save the Summary"), suggested, QStringLiteral("CSV files (*.csv)"));
    if (path.isEmpty())
        return;
    QString why;
    if (!saveTo(path, &why))
        m_prompter.message(
            SettlementMsg::cannotSave(path, why), SettlementMsg::Title, MsgIcon::Warning, MsgButtons::Ok);
}
