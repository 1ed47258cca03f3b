#pragma once
// CForm keeps the placement of one screen in the per-user settings (see
// WindowPlacement.h): position in pixels, window state, and the size of a
// window whose size the user can change. Each screen that reopens where it
// was left owns one; the rate screen and the About box are only centred.
//
// Use: in the screen's constructor, after the controls are built,
//     m_form.Create(this, QStringLiteral("Quillmark"));
//     m_form.SetWindowPlacement();       // or m_form.CenterForm();
// and in its unload handling
//     if (!isMinimized()) m_form.SaveWindowPlacement();
// The screen's objectName() is its settings section (MainMenuScreen, ...).
// A window whose minimum and maximum sizes agree has a fixed border: only its
// position and state come back.

#include <QPointer>
#include <QString>

class QWidget;

class CForm
{
public:
    void Create(QWidget* form, const QString& applicationTitle);
    void SetWindowPlacement();
    void SaveWindowPlacement();
    void CenterForm();

    static void SetWindowPlacementA(QWidget* form, const QString& applicationTitle);
    static void SaveWindowPlacementA(QWidget* form, const QString& applicationTitle);
    static void CenterFormA(QWidget* form);

private:
    QPointer<QWidget> m_form;
    QString m_title;
};
