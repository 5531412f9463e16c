/*
 * Escapes text for HTML, quotes it as a CSV field, and reads CSV back into rows of cells. The
 * functions share no state. ParseCsv undoes the quoting of QuoteCsvField, except that a CR LF
 * inside a field comes back as a single LF.
 */
#include "HtmlText.h"

QString EscapeHtml(const QString& text, bool attribute, bool lineBreaks) {
    QString out;
    out.reserve(text.size());
    // One pass over the source, so the ampersand of an entity just added is not escaped again.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QStringLiteral("&amp;"); break;
        case u'<': out += QStringLiteral("&lt;"); break;
        case u'>': out += QStringLiteral("&gt;"); break;
        case u'"':
            if (attribute) out += QStringLiteral("&quot;");
            else out += c;
            break;
        case u'\n':
            if (lineBreaks) out += QStringLiteral("<br/>");
            else out += c;
            break;
        default: out += c;
        }
    }
    return out;
}

QString QuoteCsvField(const QString& text) {
    QString out = text;
    out.replace(u'"', QStringLiteral("\"\""));
    return u'"' + out + u'"';
}

QList<QStringList> ParseCsv(const QString& text) {
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    bool rowStarted = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                // A doubled quote stands for one quote and leaves the field open; a single one
                // closes it.
                if (i + 1 < n && text.at(i + 1) == u'"') {
                    cell += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') {
                // a CR LF inside a field is one line break
            } else {
                cell += c;
            }
            continue;
        }
        rowStarted = true;
        if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row.append(cell);
            cell.clear();
        } else if (c == u'\n' || (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')) {
            // Steps over the LF of a CR LF, which would otherwise end a second, empty row.
            if (c == u'\r') ++i;
            row.append(cell);
            rows.append(row);
            row.clear();
            cell.clear();
            rowStarted = false;
        } else {
            cell += c;
        }
    }
    // Adds a last row that has no line break: "a,b\nc" gives two rows, while "a,b\n" gives one, as
    // rowStarted was reset at the break. A quote left open still yields its cell, and empty text
    // yields no rows.
    if (rowStarted || quoted) {
        row.append(cell);
        rows.append(row);
    }
    return rows;
}
