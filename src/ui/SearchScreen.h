#pragma once
// What the two search screens (NameSearchScreen, SsnSearchScreen) share: the
// boxes and lists, the OK, Back and Help buttons, and the two roads of OK.
// Every list, check and message comes from RecordSearch; the screen mirrors
// the lists and carries out the road.
//
// Load (the constructor): CurrentName, CurrentSSNId and CurrentSSN emptied,
// placement restored, the search choice screen unloaded, the first list
// filled. Each activation puts the focus on the first list (not the return
// from a modal box such as a check's message).
//
// The first list (nameCombo, or ssnCombo on the SSN screen) is a box to type in,
// not a drop-down of every record: as the clerk types, a completer offers the
// entries that contain the text, whatever the case. Picking an offer, Enter
// or leaving the box chooses the entry the text stands for; editing the text
// away from it empties the lists after it. The later lists (the SSNs of a
// name, the codes) are short drop-downs.
//
// OK, edit road: the pay period screen is loaded through the registry, opens
// the record (edit mode, accrual button disabled) and is shown; this screen
// unloads. When the record has no rows the search screen stays (the pay
// period screen, if this road loaded it, is unloaded again). A record changed
// since its last computation is then offered its recalculation.
//
// A record not recalculated is marked in the lists (RecordSearch): the first
// box's offers, the SSN list of a name and the code list show the mark after
// the entry; each list entry holds the entry itself as its value.
// OK, report road (PrintMode): the main menu is shown, the record's three
// reports run to the report destination (the preview window unless set
// otherwise), then this screen unloads. A failed run is reported in a
// "Report Error" box and ends the road the same way.
// Back: the main menu is shown and this screen unloads; AppState is kept.

#include "ui/UiCForm.h"
#include "search/RecordSearch.h"

#include <QWidget>
#include <cstdint>
#include <functional>

struct UiContext;
class QComboBox;
class QLineEdit;
class QPushButton;
class ReportEngine;

class SearchScreen : public QWidget
{
    Q_OBJECT
public:
    using ReportDestination = std::function<void(ReportEngine&)>;

    RecordSearch& logic() { return m_search; }
    // Where each report of the report road goes (tests record the runs).
    void setReportDestination(ReportDestination destination) { m_destination = std::move(destination); }

    void okClicked();
    void backClicked();
    void helpClicked();

protected:
    struct Layout {
        QString screenName; // registry name and settings section
        QString caption;
        QString okName; // the OK button's control name
        QString backName; // the Back button's control name
        QString backCaption;
        int16_t helpCaller = 0;
    };
    SearchScreen(UiContext& ctx, RecordSearch::Kind kind, const Layout& layout);

    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QComboBox* makeList(const QString& name, int contentsLength);
    QLineEdit* makeBox(const QString& name, int contentsLength);
    void firstEdited(const QString& text);
    void firstConfirmed();
    void listsChanged();
    void ssnClicked();
    void codeClicked();
    void firstListFocus();
    void editRoad();
    void reportRoad();
    void leave();
    static void fill(QComboBox* list, const QStringList& entries, const std::function<QString(const QString&)>& mark);
    static QString chosen(const QComboBox* list);

    UiContext& m_ctx;
    RecordSearch m_search;
    Layout m_layout;
    CForm m_form;
    ReportDestination m_destination;
    bool m_leaving = false;
    bool m_lostToModal = false;

    QLineEdit* m_first = nullptr; // nameCombo, or ssnCombo on the SSN screen
    QComboBox* ssnCombo = nullptr; // search by name only: the SSNs of the name
    QComboBox* codeCombo = nullptr;
};
