#include "reports/ReportEngine.h"

#include "reports/ReportError.h"
#include "reports/ReportRender.h"
#include "store/Database.h"

#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>

ReportEngine::ReportEngine(QString databasePath)
    : m_dbPath(std::move(databasePath))
{
}

void ReportEngine::setTemplateFile(const QString& path)
{
    m_template.reset();
    m_doc.reset();
    m_templateFile = path;
    m_template = loadReportTemplate(path);
}

const ReportTemplate& ReportEngine::reportTemplate() const
{
    if (!m_template)
        throw ReportError(QStringLiteral("No report template has been set"));
    return *m_template;
}

void ReportEngine::setSelectionFormula(const QString& formula)
{
    m_formula.reset();
    m_doc.reset();
    m_formulaText = formula;
    m_formula = parseSelectionFormula(formula);
}

const ReportDocument& ReportEngine::prepare()
{
    const ReportTemplate& t = reportTemplate();
    if (!m_formula)
        throw ReportError(QStringLiteral("No record selection formula has been set"));
    m_doc.reset();
    // The file is opened for the run and closed again when it has been read.
    Database db(m_dbPath);
    m_doc = buildReportDocument(db, t, *m_formula);
    return *m_doc;
}

const ReportDocument& ReportEngine::document() const
{
    if (!m_doc)
        throw ReportError(QStringLiteral("The report has not been prepared"));
    return *m_doc;
}

void ReportEngine::run(const std::function<void(ReportEngine&)>& destination)
{
    prepare();
    if (destination)
        destination(*this);
}

void ReportEngine::setupDevice(QPagedPaintDevice& device)
{
    if (!m_doc)
        prepare();
    setupReportPage(*m_doc, device);
}

int ReportEngine::render(QPagedPaintDevice& device)
{
    if (!m_doc)
        prepare();
    return paintReport(*m_doc, device);
}

void ReportEngine::renderToPdf(const QString& path)
{
    if (!m_doc)
        prepare();
    {
        // QPdfWriter reports no open failure of its own: find out first.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly))
            throw ReportError(QStringLiteral("Cannot write %1: %2").arg(path, probe.errorString()));
    }
    QPdfWriter writer(path);
    writer.setTitle(m_doc->title());
    writer.setCreator(QStringLiteral("Quillmark"));
    writer.setResolution(600);
    setupReportPage(*m_doc, writer);
    paintReport(*m_doc, writer);
}
