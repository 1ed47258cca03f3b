#pragma once
// Where the program finds its files and which database it works on.
//
// Application files (help documents, report templates, the starter
// database starter.mdb: the schema and the rate table, no records): beside the program when it runs from a build tree
// (the folder holds Kest.rpt), else in <prefix>/share/quillmark of its own installation (the program in <prefix>/bin),
// else in a "quillmark" folder of the XDG data folders.
//
// The database, first match wins:
//   1. the one asked for (--db);
//   2. the one chosen last with Tools > Open/New Database (the settings
//      "Quillmark"/"Database/Path"), while it is still a usable file;
//   3. a writable kest.mdb beside the program (a build tree, or an office
//      that kept the old layout);
//   4. the user's own $XDG_DATA_HOME/Quillmark/kest.mdb, made on first use as
//      a copy of the starter database (or, with no starter installed, from
//      the built-in schema and rate table).
// The program never writes into its own folder unless 3 applies, and never
// into the working folder.

#include <QString>
#include <QStringList>

namespace DataLocations
{

inline const QString DatabaseFileName = QStringLiteral("kest.mdb");
inline const QString StarterFileName = QStringLiteral("starter.mdb");
inline const QString NoticeTitle = QStringLiteral("Quillmark");

// $XDG_DATA_HOME/Quillmark (default ~/.local/share/Quillmark).
QString UserDataFolder();
// The folder of the help documents and report templates, with a trailing
// separator; `programDir` itself when no other is found.
QString ApplicationFilesFolder(const QString& programDir);
// The starter database: starter.mdb in the application files folder;
// empty when there is none.
QString StarterDatabase(const QString& appFilesFolder);

// Whether the database at `path` can be changed (the file and its folder,
// where SQLite writes its journal, are writable).
bool IsWritable(const QString& path);

// Makes a new database at `path` as a copy of `starter` (or from the
// built-in schema and rates when `starter` is empty or missing), writable by
// its owner. Refuses an existing file. Throws DbError naming the file.
void CreateFromStarter(const QString& path, const QString& starter);

// The database remembered in the settings; empty when none.
QString Remembered();
void Remember(const QString& path);
void Forget();

struct Choice {
    QString path;
    QStringList notices; // messages for the user (first use, a forgotten choice)
};

struct Request {
    QString requested; // --db; empty when not given
    QString programDir;
    QString userDataFolder;
};

// Chooses the database as the header says. A remembered file that is no
// longer usable is forgotten, with a notice saying why. Throws DbError when
// the user's database must be made and cannot be.
Choice ChooseDatabase(const Request& r);

// The text of the notice that the user's database was made.
QString CreatedNotice(const QString& path);

} // namespace DataLocations
