#include "app/HelpMenu.h"

#include "app/AppState.h"
#include "app/Prompter.h"

#include <QDir>
#include <QFileInfo>

namespace HelpMenu
{

const std::vector<Document>& Documents()
{
    static const std::vector<Document> docs {
        { QStringLiteral("cmdOnlineUserHelp"), QStringLiteral("&On-Line User Documentation"),
            QStringLiteral("OnLineDoc.htm") },
        { QStringLiteral("cmdIRSInterestRates"), QStringLiteral("How to Get Latest &IRS Interest Rates"),
            QStringLiteral("IntRateHow.htm") },
        { QStringLiteral("cmdSec5596"), QStringLiteral("Back Pay &Law"), QStringLiteral("BackPayLaw.htm") },
        { QStringLiteral("cmdFedRegs"), QStringLiteral("Back Pay &Regulations"), QStringLiteral("BackPayReg.htm") },
        { QStringLiteral("cmdFMPLetter"), QStringLiteral("&Kest Instructions"), QStringLiteral("KestInstr.htm") },
        { QStringLiteral("cmdFAQ"), QStringLiteral("&Frequently Asked Questions"), QStringLiteral("FAQ.htm") },
    };
    return docs;
}

QString FindFileIgnoringCase(const QString& folder, const QString& fileName)
{
    QDir dir(folder);
    QFileInfo exact(dir.filePath(fileName));
    if (exact.isFile())
        return exact.absoluteFilePath();
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& fi : entries)
        if (fi.fileName().compare(fileName, Qt::CaseInsensitive) == 0)
            return fi.absoluteFilePath();
    return QString();
}

bool OpenDocument(const AppState& s, Prompter& prompter, const QString& fileName)
{
    const QString path = FindFileIgnoringCase(s.AppDirectory, fileName);
    if (path.isEmpty()) {
        prompter.message(MissingDocumentText, MissingDocumentTitle, MsgIcon::Information, MsgButtons::Ok);
        return false;
    }
    if (!s.BrowserPath.isEmpty() && prompter.startProgram(s.BrowserPath, QStringList { path }))
        return true;
    // No browser: the program's own viewer shows the document.
    if (prompter.showDocument(path))
        return true;
    prompter.message(BrowserFailedText, BrowserFailedTitle, MsgIcon::Information, MsgButtons::Ok);
    return false;
}

QString ReturnScreen(int16_t helpCaller)
{
    switch (helpCaller) {
    case 0:
        return ScreenName::MainPage;
    case 1:
        return ScreenName::CalculationBackPay;
    case 2:
        return ScreenName::GeneralInputData;
    case 3:
        return ScreenName::IdInfo;
    case 4:
        return ScreenName::OutsideEarnings;
    case 5:
        return ScreenName::SearchByName;
    case 6:
        return ScreenName::SearchBySSN;
    case 7:
        return ScreenName::SearchMain;
    default:
        return QString();
    }
}

void Closed(const AppState& s, ScreenHost& screens)
{
    if (s.ResetInProgress)
        return;
    const QString name = ReturnScreen(s.HelpCaller);
    if (!name.isEmpty() && screens.has(name))
        screens.show(name);
}

} // namespace HelpMenu
