#pragma once
// Draws a report document on paged devices (a printer, a PDF writer, the
// preview). Every page carries the title lines, the footer with the print
// date and "Page n of m"; the first page the header fields, later pages the
// running line; table captions repeat on every page the table runs over.

class QPagedPaintDevice;
struct ReportDocument;

// US Letter in the document's orientation, half-inch margins.
void setupReportPage(const ReportDocument& doc, QPagedPaintDevice& device);

// Paints the document in the device's current page layout, starting on the
// device's current page. Returns the number of pages. Throws ReportError when
// the device cannot be painted on.
int paintReport(const ReportDocument& doc, QPagedPaintDevice& device);
