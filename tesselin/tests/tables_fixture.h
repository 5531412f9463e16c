// A page of the analyser with its conversion context, and builders of ruled-table drawings
// and texts for the table tests.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <qxcommon/QXString.h>
#include <qxcommon/QXXmlUtil.h>

#include "ScriptedPageSource.h"
#include "kolt_lib.h"

namespace KOLT_TEST {

class TablePage {
public:
    explicit TablePage(int options = 0, double width = 595, double height = 842)
        : lib(std::make_unique<ScriptedPageSource>(ScriptedDocument{}, std::make_shared<ScriptedLog>())),
          page(lib.Page()) {
        lib.SetOptions(options);
        lib.CreateStandardStyles();
        page.context = &lib;
        page.width = width;
        page.height = height;
        page.pageBox = page.contentBox = page.objectBox = KOLT_ANALYZER::KOLT_Box{0, 0, width, height};
    }

    // A stroked line.
    void Line(double x1, double y1, double x2, double y2, double width = 1) {
        page.AddGraphic(MakeLine(x1, y1, x2, y2, width));
    }
    // A filled rectangle (a rule when it is thin).
    void Bar(double x, double y, double w, double h, QXCommonNS::QXColor color = QXCommonNS::QXColor(0, 0, 0)) {
        CQXPW_Graphic g = MakeRect(x, y, w, h, QXPW_PaintFill);
        g.state.fillColor = color;
        page.AddGraphic(g);
    }
    // Full ruling: a vertical line at every x over [ys.front, ys.back] and a horizontal line at
    // every y over [xs.front, xs.back].
    void Grid(const std::vector<double>& xs, const std::vector<double>& ys) {
        for (double x : xs)
            Line(x, ys.front(), x, ys.back());
        for (double y : ys)
            Line(xs.front(), y, xs.back(), y);
    }
    // A text run whose baseline starts at (x, y).
    KOLT_ANALYZER::CKOLT_Text& Text(const std::u16string& s, double x, double y, double size = 10) {
        CQXPW_Text run = MakeRun(s, x, y, size);
        int cursor = 0;
        auto t = std::make_unique<KOLT_ANALYZER::CKOLT_Text>(page.NextTextId(), lib.NextSerial(), run, cursor,
                                                             static_cast<int>(run.charCounts.size()));
        t->run.originX = x;
        t->run.originY = y;
        t->UpdateBox();
        page.directionTally += t->charCount;
        KOLT_ANALYZER::CKOLT_Text& ref = *t;
        page.RegisterText(std::move(t), ref.GetBox());
        return ref;
    }

    // Live tables as (rows, columns) in table order.
    std::vector<std::pair<int, int>> TableShapes() const {
        std::vector<std::pair<int, int>> out;
        for (const auto& [key, table] : page.tables)
            out.emplace_back(table->RowCount(), table->columnCount);
        return out;
    }

    // The XML text written by f through a serializer bound to the PDF-XML prefix.
    template <class F>
    std::string Xml(F&& f) {
        std::ostringstream out;
        auto w = QXCommonNS::QXXmlUtil::createXmlSerializer();
        const icu::UnicodeString& ns = lib.NamespaceUri();
        w->setOutput(out);
        w->declarePrefix(u"qxp", ns);
        w->startElement(ns, u"t", u"qxp");
        f(*w, ns);
        w->endElement(ns, u"t");
        w->endDocument();
        std::string s = out.str();
        // Keep the content of the wrapper element only.
        const size_t open = s.find('>', s.find("<qxp:t"));
        const size_t close = s.rfind("</qxp:t>");
        return open == std::string::npos || close == std::string::npos ? s : s.substr(open + 1, close - open - 1);
    }

    KOLT_ANALYZER::CKOLT_Lib lib;
    KOLT_ANALYZER::CKOLT_Page& page;
};

} // namespace KOLT_TEST
