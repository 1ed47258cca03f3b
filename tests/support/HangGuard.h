#pragma once
// Waiting in tests. A test waits for the thing it needs (a program's end, a
// lock another session holds, a window that becomes active), never for a
// length of time: a busy machine makes everything slower, never different.
// The one deadline such a wait keeps is a guard against a hang. It lies far
// beyond what the slowest run needs (and short of CTest's limit for a test,
// so that the failure is ours and names what never came), and its failure
// says that it is the hang guard.

#include <QString>
#include <functional>
#include <string>

class QProcess;
class QWidget;

constexpr int HangGuardMs = 5 * 60 * 1000;

// "WHAT within 5 min (hang guard)".
std::string hangGuardText(const QString& what);

// Waits for `p` to have started, or to have ended. At the hang guard: a test
// failure naming the program, and false.
bool started(QProcess& p);
// Waits for `p` to end. At the hang guard: kills it, a test failure naming
// the program and its arguments, and false; also false (and a failure) when
// the program could not be started at all.
bool finished(QProcess& p);

// Looks at `condition` again and again until it holds. On the main thread
// Qt's events are handled between the looks (a QProcess learns there that
// its program ended); on another thread it only pauses. At the hang guard: a
// test failure "WHAT did not happen within 5 min (hang guard)", and false.
bool waitUntil(const std::function<bool()>& condition, const QString& what);

// Waits for `w` to become the active window. At the hang guard: a test
// failure naming it, and false.
bool becameActive(QWidget* w);
