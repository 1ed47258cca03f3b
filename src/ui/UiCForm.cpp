#include "ui/UiCForm.h"

#include "common/WriteError.h"

#include "app/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace
{

QRect displayOf(QWidget* form)
{
    QScreen* s = form->screen();
    if (!s)
        s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 800, 600);
}

// The window's size before it is first shown is only known once its layout
// has given it one.
QSize settledSize(QWidget* form)
{
    if (!form->testAttribute(Qt::WA_Resized))
        form->adjustSize();
    return form->size();
}

bool fixedBorder(const QWidget* form)
{
    return form->minimumSize() == form->maximumSize();
}

} // namespace

void CForm::Create(QWidget* form, const QString& applicationTitle)
{
    m_form = form;
    m_title = applicationTitle;
}

void CForm::SetWindowPlacement()
{
    if (m_form)
        SetWindowPlacementA(m_form, m_title);
}

void CForm::SaveWindowPlacement()
{
    if (m_form)
        SaveWindowPlacementA(m_form, m_title);
}

void CForm::CenterForm()
{
    if (m_form)
        CenterFormA(m_form);
}

void CForm::SetWindowPlacementA(QWidget* form, const QString& applicationTitle)
{
    const QSize size = settledSize(form);
    const bool sizable = !fixedBorder(form);
    const WindowPlacement p = ReadWindowPlacement(applicationTitle, form->objectName(), displayOf(form), size, sizable);
    // Wholly on a display of today: a place kept from a larger display, or
    // from one no longer there, would leave the window partly out of sight.
    QList<QRect> screens;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        screens << primary->availableGeometry();
    for (QScreen* s : QGuiApplication::screens())
        if (s != QGuiApplication::primaryScreen())
            screens << s->availableGeometry();
    const QRect at = FitOnScreens(QRect(p.left, p.top, p.width, p.height), screens);
    if (sizable)
        form->resize(at.size());
    form->move(at.topLeft());
    if (p.windowState == 1)
        form->setWindowState(form->windowState() | Qt::WindowMinimized);
    else if (p.windowState == 2 && sizable)
        form->setWindowState(form->windowState() | Qt::WindowMaximized);
}

void CForm::SaveWindowPlacementA(QWidget* form, const QString& applicationTitle)
{
    WindowPlacement p;
    p.windowState = form->isMinimized() ? 1 : form->isMaximized() ? 2 : 0;
    const QPoint at = form->pos();
    p.left = at.x();
    p.top = at.y();
    p.width = form->width();
    p.height = form->height();
    // A window position that cannot be saved is not worth stopping the clerk
    // for: it is reported on the program's error output and the next start
    // places the window afresh.
    try {
        WriteWindowPlacement(applicationTitle, form->objectName(), p);
    } catch (const WriteError& e) {
        qWarning("%s", qPrintable(e.text()));
    }
}

void CForm::CenterFormA(QWidget* form)
{
    form->move(CentredPosition(displayOf(form), settledSize(form)));
}
