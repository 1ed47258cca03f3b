#pragma once
// The desktop program's screen registry: every screen is known by its name
// (ScreenName in ScreenHost.h), created on first use, shown, hidden and
// unloaded through here, so that one screen never needs another's class.
// A name with no registered screen is simply absent: has() is false, and
// show/hide/unload do nothing (the main menu's roads then stay put).
//
// Adding a screen (say IdentificationScreen):
//
//   1. Make it a top-level QWidget or QDialog taking the UiContext:
//        class IdentificationScreen : public QWidget { public: explicit IdentificationScreen(UiContext& ctx); ... };
//      Its constructor is its Load (build the controls, then restore the
//      placement with CForm, UiCForm.h). Its closeEvent() is its Unload:
//      save the placement unless minimised, and ignore() the event to refuse
//      the close. A QDialog is closed by done()/accept()/reject() without a
//      closeEvent(): a dialog screen puts its unload handling in done().
//   2. Register it in RegisterScreens (UiRegistry.cpp), one line:
//        ctx.screens.add(ScreenName::IdInfo, [&ctx] { return new IdentificationScreen(ctx); });
//   3. Show, hide and unload screens only through ctx.screens, by name. Never
//      delete a registered screen or exec() it (use showModal). A screen may
//      close() itself (or the user may close it): the registry counts it as
//      unloaded at once, and the widget is destroyed when control returns to
//      the event loop, so a screen can safely unload itself from its own
//      handler (ResetAppState from a button of the pay period screen does).
//
// Every screen is created with Qt::WA_DeleteOnClose; a screen counts as loaded
// from its creation until a close of it is accepted.

#include "app/ScreenHost.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>

struct AppState;
class Prompter;

class Screens : public QObject, public ScreenHost
{
    Q_OBJECT
public:
    using Factory = std::function<QWidget*()>;

    Screens() = default;
    // Destroys the screens still loaded, without their unload handling (the
    // program is ending).
    ~Screens() override { destroyAll(); }
    // The same, while the state and the prompter the screens refer to are
    // still alive: the program calls it before leaving main().
    void destroyAll();

    // Registers the screen `name`; a later add with the same name replaces it.
    void add(const QString& name, Factory make);

    bool has(const QString& name) const override;
    bool isLoaded(const QString& name) const override;
    void show(const QString& name) override;
    void showModal(const QString& name) override;
    void hide(const QString& name) override;
    void unload(const QString& name) override;

    // The loaded screen of this name, or nullptr.
    QWidget* widget(const QString& name) const;
    // Loads the screen (creates it) when it is not loaded; nullptr for a name
    // with no registered screen.
    QWidget* load(const QString& name);

    // Destroys now the screens unloaded since control last returned to the
    // event loop (their database handles close with them). Call it only from
    // a screen that stays loaded; the main menu does before the compaction.
    void releaseUnloaded();

private:
    struct Entry {
        Factory make;
        QPointer<QWidget> widget;
    };
    std::map<QString, Entry> m_entries;
};

// What every screen is given: the application state, the door to the user,
// and the screens.
struct UiContext {
    AppState& state;
    Prompter& prompter;
    Screens& screens;
    // Ends the program (the main menu's Exit, after the compaction). The
    // program sets it to leave its event loop; unset, nothing happens.
    std::function<void()> endProgram = {};
};

// Ends a piece of work from the screens: ResetInProgress set, the nine work
// screens unloaded in their order, the work variables cleared,
// ResetInProgress cleared (ResetAppState(AppState&, ScreenHost&)).
void ResetAppState(UiContext& ctx);

// Registers every screen of the program (UiRegistry.cpp).
void RegisterScreens(UiContext& ctx);
