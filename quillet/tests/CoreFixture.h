// Fixtures of the content-core tests: documents built in memory and opened for editing, a check
// of a written document with QPDF (structure and every page's operators: balanced q/Q, BT/ET and
// marked content), and the render trace of a page: one line per drawing operator with everything
// that decides what it draws (matrices, colours, line state, ExtGState values, text state, path
// and the clipping paths in force), so a content written back can be compared with the one read.
#pragma once

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "qxpdf/QXPDF.h"
#include "qxpdf/QXPDFContent.h"
#include "qxpdf/QXPDFImage.h"
#include "qxpdf/QXPDFOperators.h"
#include "qxpdf/QXPDFPage.h"
#include "qxpdf/QXPDFQPDF.h"
#include "quillet/QXPDFEditContent.h"
#include "quillet/QXPDFEditPage.h"
#include "testsupport/PdfBuilder.h"

namespace core_test {

using QXCommonNS::QXPtr;

struct EditDoc {
    QXPtr<QXPDFNS::QXPDF> doc;
    QXPtr<QXPDFNS::QXPDFPage> page;
    QXPtr<QXPDFEditNS::QXPDFEditPage> edit;

    static EditDoc open(const std::string& bytes) {
        EditDoc d;
        d.doc = QXPtr<QXPDFNS::QXPDF>(new QXPDFNS::QXPDF);
        EXPECT_EQ(d.doc->beginMemory(bytes.data(), bytes.size()), 0);
        d.page = d.doc->getPage(1);
        d.edit = QXPtr<QXPDFEditNS::QXPDFEditPage>(new QXPDFEditNS::QXPDFEditPage(d.doc, d.page));
        return d;
    }

    std::string save() const {
        std::ostringstream out;
        EXPECT_EQ(doc->output(out), 0);
        return out.str();
    }
};

// A one-page document with the given content and resources (fonts F1 Helvetica, F2 Courier and
// whatever the caller adds).
inline testsupport::PdfBuilder pageWith(const std::string& content, testsupport::Resources resources = {}) {
    testsupport::PdfBuilder pdf;
    resources.font("F1", pdf.font(testsupport::StandardFont{.baseFont = "Helvetica"}));
    resources.font("F2", pdf.font(testsupport::StandardFont{.baseFont = "Courier"}));
    pdf.addPage({.mediaBox = testsupport::Rect{0, 0, 400, 400}, .contents = {content}, .resources = resources});
    return pdf;
}

// What QPDF finds wrong with a document: damage, and per page unbalanced q/Q, BT/ET, BDC/EMC or
// nesting that crosses. Empty when the document is sound.
inline std::string checkWithQpdf(const std::string& bytes) {
    struct Ops : QPDFObjectHandle::ParserCallbacks {
        std::string problems;
        int q = 0, marks = 0;
        bool inText = false;
        void handleObject(QPDFObjectHandle h) override {
            if (!h.isOperator())
                return;
            const std::string op = h.getOperatorValue();
            auto bad = [this](const std::string& what) { problems += what + "; "; };
            if (op == "q") {
                if (inText)
                    bad("q in text object");
                ++q;
            } else if (op == "Q") {
                if (inText)
                    bad("Q in text object");
                if (--q < 0)
                    bad("Q without q");
            } else if (op == "BT") {
                if (inText)
                    bad("nested BT");
                inText = true;
            } else if (op == "ET") {
                if (!inText)
                    bad("ET without BT");
                inText = false;
            } else if (op == "BDC" || op == "BMC") {
                ++marks;
            } else if (op == "EMC") {
                if (--marks < 0)
                    bad("EMC without BDC");
            }
        }
        void handleEOF() override {
            if (q != 0)
                problems += "unbalanced q/Q " + std::to_string(q) + "; ";
            if (inText)
                problems += "open text object; ";
            if (marks != 0)
                problems += "unbalanced marked content; ";
        }
    };
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile("written", bytes.data(), bytes.size());
        std::string problems;
        for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
            Ops ops;
            page.parseContents(&ops);
            problems += ops.problems;
        }
        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        writer.write();
        if (pdf.anyWarnings())
            problems += "qpdf warnings; ";
        return problems;
    } catch (std::exception& e) {
        return std::string("qpdf: ") + e.what();
    }
}

inline std::string num(double v) {
    if (std::abs(v) < 5e-4)
        v = 0;
    std::ostringstream s;
    s.precision(3);
    s << std::fixed << v;
    return s.str();
}

inline std::string mat(const QXCommonNS::QXTransMatrix& m) {
    return "[" + num(m.a) + " " + num(m.b) + " " + num(m.c) + " " + num(m.d) + " " + num(m.e) + " " + num(m.f) + "]";
}

inline std::string colour(const QXPDFNS::QXPDFColor& c) {
    std::string s = QXPDFNS::QXPDFName(c.getColorSpace() ? c.getColorSpace()->getFamily() : QXPDFNS::QXPDFName()).getText();
    for (float v : c.getComponents())
        s += " " + num(v);
    if (!c.getPatternName().isEmpty())
        s += " /" + c.getPatternName().getText();
    return s;
}

// What an object is, whatever number a written file gives it: a few telling entries of its
// dictionary and the size of its data.
inline std::string objectIdentity(const QXPDFNS::QXPDFObject& o) {
    std::string id;
    for (const char* key : {"Type", "Subtype", "BaseFont", "Width", "Height", "BitsPerComponent", "BBox", "Matrix"})
        if (auto v = o.getKey(QXPDFNS::QXPDFName(key)))
            id += std::string(key) + "=" + v->unparse() + " ";
    std::string data;
    if (o.isStream() && o.getStreamData(data))
        id += "data=" + std::to_string(data.size());
    return id;
}

// The render trace of a content (forms are followed to a bounded depth).
// An inline image as the samples it draws (data decoded, cut or filled to the image's size).
inline std::string inlineSamples(const QXPDFNS::QXPDFOperatorInlineImageData& image) {
    std::string samples;
    const auto kind = image.getImage()->getResultStream(samples);
    return std::to_string(int(kind)) + ":" + std::to_string(samples.size()) + ":" +
           std::to_string(std::hash<std::string>()(samples));
}

inline void traceContent(QXPDFNS::QXPDFContent& content, QXPDFNS::QXPDFPage& page, std::vector<std::string>& out,
                         int depth) {
    using namespace QXPDFNS;
    using E = QXPDFNameEnum;
    std::vector<std::string> clipStack{""};
    bool clipPending = false;
    std::string textClip;
    while (auto op = content.nextOperator(OC_All)) {
        const auto& gs = content.getGraphicState();
        const E name = op->getOperatorEnum();
        auto pathText = [&]() {
            std::string p;
            for (const auto& seg : content.getPath()) {
                p += " " + std::string(QXPDFName::enumText(seg.op));
                const int n = seg.op == E::re ? 4 : seg.op == E::c                   ? 6
                                                : (seg.op == E::v || seg.op == E::y) ? 4
                                                : seg.op == E::h                     ? 0
                                                                                     : 2;
                if (seg.op == E::re) {
                    // A rectangle is traced as its corners in device space.
                    for (auto [x, y] : {std::pair{seg.v[0], seg.v[1]}, std::pair{seg.v[0] + seg.v[2], seg.v[1] + seg.v[3]}}) {
                        auto d = gs->getCTM().translateD(x, y);
                        p += " " + num(d.x) + "," + num(d.y);
                    }
                    continue;
                }
                for (int i = 0; i + 1 < n; i += 2) {
                    auto d = gs->getCTM().translateD(seg.v[i], seg.v[i + 1]);
                    p += " " + num(d.x) + "," + num(d.y);
                }
            }
            return p;
        };
        switch (name) {
        case E::q: clipStack.push_back(clipStack.back()); continue;
        case E::Q:
            if (clipStack.size() > 1)
                clipStack.pop_back();
            continue;
        case E::W:
        case E::WStar: clipPending = true; continue;
        case E::BT: textClip.clear(); continue;
        case E::ET:
            if (!textClip.empty())
                clipStack.back() += " textclip{" + textClip + "}";
            textClip.clear();
            continue;
        default: break;
        }
        // W takes effect after the painting operator that ends its path.
        std::string newClip;
        if (op->isCategory(OC_PathPainting) && clipPending) {
            // Renderers pass over a clip without a path.
            if (!content.getPath().empty())
                newClip = " clip{" + pathText() + "}";
            clipPending = false;
            if (name == E::n) {
                clipStack.back() += newClip;
                continue;
            }
        }
        const uint32_t drawing = OC_PathPainting | OC_TextShowing | OC_XObjectImage | OC_XObjectForm | OC_XObjectPS |
                                 OC_Shading | OC_InlineImage;
        if (!op->isCategory(drawing) || name == E::n || name == E::BI || name == E::EI)
            continue;
        if (op->isCategory(OC_PathPainting) && content.getPath().empty())
            continue; // paints nothing
        if (name == E::ID) {
            // Without data or a size an inline image has nothing to draw.
            const auto* data = static_cast<QXPDFOperatorInlineImageData*>(op.get());
            const QXPDFOperand& dict = data->getDictionaryOperand();
            if (data->getData().empty() || !(dict.find("W") || dict.find("Width")) || !(dict.find("H") || dict.find("Height")))
                continue;
        }
        std::string line = std::string(QXPDFName::enumText(name == E::F ? E::f : name));
        line += " alpha " + num(gs->getAlphaConstant(false)) + "/" + num(gs->getAlphaConstant(true));
        line += " bm " + gs->getBlendMode().getText();
        line += " fill(" + colour(*gs->getFillColor()) + ")";
        if (op->isCategory(OC_PathPainting)) {
            line += " stroke(" + colour(*gs->getStrokeColor()) + ") w " + num(gs->getLineWidth() * std::abs(gs->getCTM().a)) +
                    " cap " + std::to_string(gs->getLineCap()) + " join " + std::to_string(gs->getLineJoin()) +
                    " dash " + std::to_string(gs->getDashPattern().getArray().size()) + " path" + pathText();
        } else if (op->isCategory(OC_TextShowing)) {
            const auto& ts = content.getTextState();
            const QXCommonNS::QXTransMatrix trm = ts.getTextMatrix() * gs->getCTM();
            line += " trm" + mat(QXCommonNS::QXTransMatrix(1, 0, 0, 1, 0, ts.getRise()) * trm) + " size " +
                    num(ts.getFontSize()) + " tc " + num(ts.getCharSpacing()) + " tw " + num(ts.getWordSpacing()) +
                    " tz " + num(ts.getHorizontalScaling()) + " tr " + std::to_string(ts.getRenderMode());
            auto* show = static_cast<QXPDFOperatorShowText*>(op.get());
            line += " bytes(" + show->getString() + ")";
            if (gs->getFont() && gs->getFont()->getDictionary())
                line += " font " + objectIdentity(*gs->getFont()->getDictionary());
            if (ts.getRenderMode() >= 4)
                textClip += " " + mat(trm) + show->getString();
        } else {
            line += " ctm" + mat(gs->getCTM());
            if (op->isA(QXPDFOperatorXObject::getStaticTypeID())) {
                const auto& x = static_cast<QXPDFOperatorXObject*>(op.get())->getXObject();
                line += " xobject " + (x ? objectIdentity(*x) : std::string("none"));
            } else if (name == E::ID)
                line += " inline " + inlineSamples(*static_cast<QXPDFOperatorInlineImageData*>(op.get()));
            else
                line += " " + op->serialize();
        }
        line += " clip" + clipStack.back();
        out.push_back(line);
        clipStack.back() += newClip;
        if (depth < 4 && op->isA(QXPDFOperatorXObjectForm::getStaticTypeID()))
            if (auto form = static_cast<QXPDFOperatorXObjectForm*>(op.get())->getForm())
                if (auto inner = page.beginContent(form.get(), &content))
                    traceContent(*inner, page, out, depth + 1);
    }
}

inline std::vector<std::string> traceOf(const std::string& bytes) {
    EditDoc d = EditDoc::open(bytes);
    std::vector<std::string> out;
    if (auto c = d.page->beginContent())
        traceContent(*c, *d.page, out, 0);
    return out;
}

// Two trace lines agree when they differ at most in the last digits of their numbers (the written
// matrices are products computed in single precision).
inline bool sameLine(const std::string& a, const std::string& b) {
    if (a == b)
        return true;
    auto split = [](const std::string& s) {
        std::vector<std::string> tokens;
        std::string t;
        for (char ch : s) {
            if (ch == ' ' || ch == ',' || ch == '[' || ch == ']' || ch == '(' || ch == ')') {
                if (!t.empty())
                    tokens.push_back(t);
                t.clear();
            } else {
                t += ch;
            }
        }
        if (!t.empty())
            tokens.push_back(t);
        return tokens;
    };
    const auto x = split(a), y = split(b);
    if (x.size() != y.size())
        return false;
    for (size_t i = 0; i < x.size(); ++i) {
        if (x[i] == y[i])
            continue;
        char* endX = nullptr;
        char* endY = nullptr;
        const double u = std::strtod(x[i].c_str(), &endX), v = std::strtod(y[i].c_str(), &endY);
        if (*endX || *endY || std::abs(u - v) > 0.011 + 1e-5 * std::abs(u))
            return false;
    }
    return true;
}

// Where two traces part, within the tolerance of sameLine (empty when they agree).
inline std::string firstDifference(const std::vector<std::string>& now, const std::vector<std::string>& before) {
    for (size_t i = 0; i < std::max(now.size(), before.size()); ++i) {
        const std::string x = i < now.size() ? now[i] : "(none)";
        const std::string y = i < before.size() ? before[i] : "(none)";
        if (!sameLine(x, y))
            return "line " + std::to_string(i) + " of " + std::to_string(now.size()) + "/" +
                   std::to_string(before.size()) + ":\n  now:    " + x + "\n  before: " + y;
    }
    return {};
}

// The marked-content structure of a document's first page: BDC/BMC/EMC/MP/DP with their tags and
// the drawing operators between them as "*".
inline std::string marksOf(const std::string& bytes) {
    using namespace QXPDFNS;
    EditDoc d = EditDoc::open(bytes);
    std::string out;
    auto c = d.page->beginContent();
    const uint32_t drawing = OC_PathPainting | OC_TextShowing | OC_XObjectImage | OC_XObjectForm | OC_Shading;
    while (auto op = c->nextOperator(OC_All)) {
        if (op->isCategory(OC_MarkedContent))
            out += (op->getOperatorEnum() == QXPDFNameEnum::EMC ? std::string("EMC") : op->getNameOperand(0).getText() + ":" + QXPDFName::enumText(op->getOperatorEnum())) + " ";
        else if (op->isCategory(drawing) && op->getOperatorEnum() != QXPDFNameEnum::n)
            out += "* ";
    }
    return out;
}

// The page's content stream as written (all streams joined).
inline std::string pageContentText(const std::string& bytes) {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("written", bytes.data(), bytes.size());
    auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
    if (pages.empty())
        return {};
    std::string text;
    for (auto& stream : pages.front().getPageContents()) {
        auto data = stream.getStreamData(qpdf_dl_generalized);
        text.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
        text += '\n';
    }
    return text;
}

// Parses the first page, writes it back unchanged and returns the saved document.
inline std::string roundTrip(const std::string& bytes, unsigned flags = 0xFFFFFFFFu) {
    EditDoc d = EditDoc::open(bytes);
    QXPtr<QXPDFEditNS::QXPDFEditContent> content = d.edit->getContent(flags);
    EXPECT_TRUE(content);
    if (!content)
        return bytes;
    d.edit->setContent(content.get());
    return d.save();
}

} // namespace core_test
