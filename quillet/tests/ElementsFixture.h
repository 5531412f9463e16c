// Test fixtures of the element classes: documents built with the test-support library, their
// first page opened for editing, and "effect" signatures of a content stream (what each painting,
// showing and XObject operator draws, with the state it draws with), so that a content written
// back can be compared with the one read.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qxpdf/QXPDF.h"
#include "qxpdf/QXPDFContent.h"
#include "qxpdf/QXPDFGraphicState.h"
#include "qxpdf/QXPDFOperators.h"
#include "qxpdf/QXPDFPage.h"
#include "quillet/QXPDFEditContent.h"
#include "quillet/QXPDFEditPage.h"
#include "testsupport/PdfBuilder.h"

namespace elements_test {

using QXCommonNS::QXPtr;

// A document opened from a builder, with its first page wrapped for editing.
struct OpenedPdf {
    QXPtr<QXPDFNS::QXPDF> doc;
    QXPtr<QXPDFNS::QXPDFPage> page;
    QXPtr<QXPDFEditNS::QXPDFEditPage> edit;

    static OpenedPdf fromBytes(const std::string& bytes, int pageNo = 1) {
        OpenedPdf o;
        o.doc = QXPtr<QXPDFNS::QXPDF>(new QXPDFNS::QXPDF());
        EXPECT_EQ(o.doc->beginMemory(bytes.data(), bytes.size()), 0);
        o.page = o.doc->getPage(pageNo);
        EXPECT_TRUE(o.page);
        o.edit = QXPtr<QXPDFEditNS::QXPDFEditPage>(new QXPDFEditNS::QXPDFEditPage(o.doc, o.page));
        return o;
    }
    static OpenedPdf from(const testsupport::PdfBuilder& pdf) { return fromBytes(pdf.bytes()); }

    // The document with its changes, opened again.
    OpenedPdf reopened() const {
        std::ostringstream out;
        EXPECT_EQ(doc->output(out), 0);
        return fromBytes(out.str(), page->getPageNumber());
    }
};

// A content that writes into a new stream of no page.
inline QXPtr<QXPDFEditNS::QXPDFEditContent> scratchContent() {
    return QXPtr<QXPDFEditNS::QXPDFEditContent>(
        new QXPDFEditNS::QXPDFEditContent(QXPtr<QXPDFNS::QXPDFContent>(new QXPDFNS::QXPDFContent())));
}

// A content written as the page's content, the document saved, opened and parsed again.
struct Rewritten {
    OpenedPdf doc;
    QXPtr<QXPDFEditNS::QXPDFEditContent> content;
};
inline Rewritten rewrite(OpenedPdf& doc, QXPDFEditNS::QXPDFEditContent& content) {
    doc.edit->setContent(&content);
    Rewritten r{doc.reopened(), nullptr};
    r.content = r.doc.edit->getContent(0xFFFFFFFFu);
    EXPECT_TRUE(r.content);
    return r;
}

// How many elements of a kind a content holds at its top level.
inline int countOf(QXPDFEditNS::QXPDFEditContent& content, int type) {
    int n = 0;
    for (int i = 0; i < content.getElementCount(); ++i) n += content.getElement(i)->getType() == type;
    return n;
}

// The page's resources hold /XObject/name.
inline bool hasXObject(QXPDFNS::QXPDFPage& page, const char* name) {
    auto res = page.getResource();
    auto x = res ? page.lookupDictionary(*res, QXPDFNS::QXPDFName("XObject")) : nullptr;
    return x && x->hasKey(QXPDFNS::QXPDFName(name));
}

// The text a content writes (its operators as appended).
inline std::string written(QXPDFEditNS::QXPDFEditContent& content) {
    auto pdf = content.createQXPDFContent();
    return pdf ? pdf->getAppendedContent() : std::string();
}

// The operators of a text, one per entry, as their own serialisation.
inline std::vector<std::string> operatorsOf(const std::string& text) {
    QXPtr<QXPDFNS::QXPDFContent> c(new QXPDFNS::QXPDFContent(text, nullptr));
    std::vector<std::string> out;
    while (auto op = c->nextOperator(QXPDFNS::OC_All)) out.push_back(op->serialize());
    return out;
}

inline std::string fmt(double v) {
    std::ostringstream s;
    s.precision(4);
    s << std::fixed << (std::abs(v) < 5e-5 ? 0.0 : v);
    return s.str();
}

inline std::string fmt(const QXCommonNS::QXTransMatrix& m) {
    return "[" + fmt(m.a) + " " + fmt(m.b) + " " + fmt(m.c) + " " + fmt(m.d) + " " + fmt(m.e) + " " + fmt(m.f) + "]";
}

// What a content draws: one line per painting, showing, XObject, shading and marked-content
// operator with the state it draws with (matrices, colours, line width, text state, path).
inline std::vector<std::string> effectOf(QXPDFNS::QXPDFContent& content, QXPDFNS::QXPDFPage* page = nullptr,
                                         int depth = 0) {
    using namespace QXPDFNS;
    constexpr uint32_t drawing = OC_PathPainting | OC_TextShowing | OC_XObjectImage | OC_XObjectForm | OC_XObjectPS |
                                 OC_Shading | OC_InlineImage | OC_MarkedContent;
    std::vector<std::string> out;
    while (auto op = content.nextOperator(OC_All)) {
        if (!op->isCategory(drawing)) continue;
        const auto& gs = content.getGraphicState();
        std::string line = QXPDFName(op->getOperator()).getText();
        if (!op->isCategory(OC_TextShowing)) line += " ctm" + fmt(gs->getCTM());
        if (op->isCategory(OC_PathPainting)) {
            line += " fill#" + std::to_string(gs->getFillColor()->getRGB()) + " stroke#" +
                    std::to_string(gs->getStrokeColor()->getRGB()) + " w" + fmt(gs->getLineWidth());
            for (const auto& seg : content.getPath()) {
                line += " " + std::string(QXPDFName::enumText(seg.op));
                for (float v : seg.v) line += " " + fmt(v);
            }
        } else if (op->isCategory(OC_TextShowing)) {
            const auto& ts = content.getTextState();
            // The rise is where the text is drawn, whether by Ts or folded into the matrix.
            const QXCommonNS::QXTransMatrix risen = QXCommonNS::QXTransMatrix(1, 0, 0, 1, 0, ts.getRise()) *
                                                    ts.getTextMatrix() * gs->getCTM();
            line += " trm" + fmt(risen) + " font " + ts.getFontName().getText() + " " +
                    fmt(ts.getFontSize()) + " tc" + fmt(ts.getCharSpacing()) + " tw" + fmt(ts.getWordSpacing()) +
                    " tz" + fmt(ts.getHorizontalScaling()) + " tr" + std::to_string(ts.getRenderMode()) +
                    " fill#" + std::to_string(gs->getFillColor()->getRGB());
            auto* show = static_cast<QXPDFOperatorShowText*>(op.get());
            line += " bytes " + show->getString();
        } else if (op->isCategory(OC_MarkedContent)) {
            line = op->serialize();
        } else {
            line += " " + op->serialize();
        }
        out.push_back(line);
        // What a form draws counts too (its name may change when it is written again).
        if (page && depth < 8 && op->isA(QXPDFOperatorXObjectForm::getStaticTypeID())) {
            out.back() = "Do (form) ctm" + fmt(gs->getCTM());
            if (auto form = static_cast<QXPDFOperatorXObjectForm*>(op.get())->getForm()) {
                if (auto inner = page->beginContent(form.get(), &content)) {
                    for (auto& l : effectOf(*inner, page, depth + 1)) out.push_back("  " + l);
                }
            }
        }
    }
    return out;
}

inline std::vector<std::string> effectOfPage(QXPDFNS::QXPDFPage& page) {
    auto c = page.beginContent();
    return effectOf(*c, &page);
}

} // namespace elements_test
