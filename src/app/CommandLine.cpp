#include "app/CommandLine.h"

namespace CommandLine
{

Desktop ParseDesktop(const QStringList& args)
{
    Desktop d;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            d.help = true;
        } else if (a == QLatin1String("--version") || a == QLatin1String("-v")) {
            d.version = true;
        } else if (a == QLatin1String("--check-start")) {
            d.checkStart = true;
        } else if (a == QLatin1String("--db")) {
            if (i + 1 >= args.size() || args[i + 1].isEmpty()) {
                d.error = QStringLiteral("--db needs a path");
                return d;
            }
            d.db = args[++i];
        } else if (a.startsWith(QLatin1String("--db="))) {
            d.db = a.mid(5);
            if (d.db.isEmpty()) {
                d.error = QStringLiteral("--db needs a path");
                return d;
            }
        } else {
            d.error = QStringLiteral("unknown argument: ") + a;
            return d;
        }
    }
    return d;
}

QString VersionText(const QString& program)
{
    return program + QLatin1Char(' ') + QStringLiteral(QUILLMARK_VERSION);
}

QString DesktopHelp()
{
    return QStringLiteral("usage: quillmark [--db PATH]\n"
                          "Computes the interest owed on federal back pay (5 U.S.C. 5596).\n"
                          "\n"
                          "options:\n"
                          "  --db PATH      work on the database at PATH\n"
                          "  --check-start  start to the main menu, then leave through Exit at once\n"
                          "  -h, --help     show this help and exit\n"
                          "  -v, --version  show the version and exit\n"
                          "\n"
                          "Without --db the program works on the database opened last with Tools >\n"
                          "Open Database, else on a writable kest.mdb beside the program, else on\n"
                          "$XDG_DATA_HOME/Quillmark/kest.mdb (~/.local/share/Quillmark/kest.mdb),\n"
                          "made on first use from the starter database.\n"
                          "See quillmark(1).\n");
}

} // namespace CommandLine
