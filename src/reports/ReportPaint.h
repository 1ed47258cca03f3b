#pragma once
// Pieces the report painters share: the report type face, and the flow of
// pages into which the sections of a report (ReportData.h, ReportBlock) are
// drawn after the main table and the summary.

#include "reports/ReportData.h"

#include <QFont>
#include <functional>
#include <vector>

class QPainter;
class QPaintDevice;

QFont reportFont(double points, bool bold = false, bool italic = false);

struct ReportFlow {
    QPainter* painter = nullptr; // null while the pages are only counted
    QPaintDevice* device = nullptr;
    double width = 0;
    double dpi = 72;
    std::function<double()> bottom; // lowest y of the page's body
    std::function<double()> newPage; // starts a page; its first free y
};

// Draws the blocks from `y` on, starting pages as needed; returns the y
// below the last block. A table's caption line repeats on a new page.
double paintReportBlocks(const std::vector<ReportBlock>& blocks, ReportFlow& flow, double y);
