// Text made safe for HTML and CSV, and CSV text read back into rows of cells.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// &, < and > as entities; with attribute also the double quote; line feeds as "<br/>" when
// lineBreaks is set.
QString EscapeHtml(const QString& text, bool attribute = false, bool lineBreaks = false);

// A CSV field: the text inside double quotes with every double quote doubled.
QString QuoteCsvField(const QString& text);

// Rows of cells from CSV text: quoted fields may hold commas, line feeds and doubled quotes;
// CR LF counts as a line feed; a final line end does not start another row.
QList<QStringList> ParseCsv(const QString& text);
