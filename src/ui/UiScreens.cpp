#include "ui/UiScreens.h"

#include "app/AppState.h"
#include "ui/UiAccess.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>

namespace
{

// Ends a modal showing when its screen is hidden or destroyed.
class ModalEnd : public QObject
{
public:
    ModalEnd(QWidget* w, QEventLoop& loop)
        : m_loop(loop)
    {
        w->installEventFilter(this);
        connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Hide)
            m_loop.quit();
        return false;
    }

private:
    QEventLoop& m_loop;
};

} // namespace

void Screens::destroyAll()
{
    for (auto& [name, entry] : m_entries)
        delete entry.widget.data();
}

void Screens::add(const QString& name, Factory make)
{
    m_entries[name].make = std::move(make);
}

bool Screens::has(const QString& name) const
{
    auto it = m_entries.find(name);
    return it != m_entries.end() && it->second.make;
}

bool Screens::isLoaded(const QString& name) const
{
    return widget(name) != nullptr;
}

QWidget* Screens::widget(const QString& name) const
{
    auto it = m_entries.find(name);
    if (it == m_entries.end())
        return nullptr;
    QWidget* w = it->second.widget.data();
    // Qt drops WA_DeleteOnClose from a widget the moment it accepts a close
    // and schedules its deletion: from then on the screen is unloaded.
    return (w && w->testAttribute(Qt::WA_DeleteOnClose)) ? w : nullptr;
}

QWidget* Screens::load(const QString& name)
{
    if (QWidget* w = widget(name))
        return w;
    auto it = m_entries.find(name);
    if (it == m_entries.end() || !it->second.make)
        return nullptr;
    QWidget* w = it->second.make();
    if (!w)
        return nullptr;
    if (w->objectName().isEmpty())
        w->setObjectName(name);
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    // Controls named by their labels for assistive technology.
    UiAccess::nameFromLabels(w);
    it->second.widget = w;
    return w;
}

void Screens::show(const QString& name)
{
    QWidget* w = load(name);
    if (!w)
        return;
    if (w->isVisible())
        w->raise();
    else
        w->show();
    w->activateWindow();
}

void Screens::showModal(const QString& name)
{
    QWidget* w = load(name);
    if (!w)
        return;
    QPointer<QWidget> guard(w);
    QEventLoop loop;
    ModalEnd end(w, loop);
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    w->activateWindow();
    if (w->isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (guard) {
        guard->removeEventFilter(&end);
        if (guard->isHidden())
            guard->setWindowModality(Qt::NonModal);
    }
}

void Screens::hide(const QString& name)
{
    if (QWidget* w = widget(name))
        w->hide();
}

void Screens::unload(const QString& name)
{
    if (QWidget* w = widget(name))
        w->close();
}

void Screens::releaseUnloaded()
{
    for (auto& [name, entry] : m_entries) {
        QWidget* w = entry.widget.data();
        if (w && !w->testAttribute(Qt::WA_DeleteOnClose))
            delete w;
    }
}

void ResetAppState(UiContext& ctx)
{
    ResetAppState(ctx.state, static_cast<ScreenHost&>(ctx.screens));
}
