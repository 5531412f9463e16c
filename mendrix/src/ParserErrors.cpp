// The parser's reports as findings.
//
// Reports carry a parser number. QPDF's warnings come without one: they are given the number of
// the nearest syntax rule by their text (a damaged cross-reference table, a wrong stream
// length, a broken object header), and warnings of no such kind add nothing.
#include <cstring>
#include <string>

#include "QXPDFFixdUpPDF.h"

namespace QXPDFFixUpNS {

namespace {

struct WarningRule {
    const char* text; // a piece of QPDF's message
    int parserNumber;
};

// Tried in order; the first match wins.
const WarningRule kWarningRules[] = {
    {"stream keyword followed by", 1138},
    {"stream keyword not followed", 1138},
    {"expected endstream", 1097},
    {"stream length", 1097},
    {"/Length", 1097},
    {"expected endobj", 1147},
    {"expected n n obj", 1143},
    {"odd number of hex", 1140},
    {"invalid character in hex", 1141},
    {"xref", 1037},
    {"cross-reference", 1037},
    {"reconstruct", 1037},
    {"startxref", 1037},
    {"trailer", 1037},
    {"file is damaged", 1037},
    {"can't find PDF header", 1134},
};

int parserNumberOf(const QXPDFNS::QXPDFError& error) {
    if (error.code >= 1024) return error.code;
    if (error.code != QXPDFNS::QXPDF_ERR_DAMAGED) return 0;
    for (const auto& rule : kWarningRules)
        if (error.message.find(rule.text) != std::string::npos) return rule.parserNumber;
    return 0;
}

} // namespace

bool QXPDFFixdUpPDF::onParserError(void* userData, const QXPDFNS::QXPDFError& error) {
    auto* worker = static_cast<QXPDFFixdUpPDF*>(userData);
    const int number = parserNumberOf(error);
    if (!worker) return false;
    worker->parserReports.emplace_back(number, error.message);
    if (number == 0) return false;
    const bool validateOnly = !worker->fixMode;
    const int64_t offset = error.offset;
    auto add = [&](int code) { worker->addError(code, offset); };
    switch (number) {
    case 1037:
    case 1137:
        if (validateOnly) add(112);
        break;
    case 1051: add(140); break;
    case 1097:
        if (validateOnly) add(223);
        break;
    case 1106:
        if (validateOnly) add(200);
        break;
    case 1134:
    case 1136:
    case 2159:
    case 2500:
        if (validateOnly) add(103);
        break;
    case 1138:
        if (validateOnly) add(111);
        break;
    case 1140:
        if (validateOnly) add(108);
        break;
    case 1141:
        if (validateOnly) add(109);
        break;
    case 1142:
        if (validateOnly && !worker->isLevel1()) add(110);
        break;
    case 1143:
    case 1144:
    case 1145:
    case 1146:
    case 1147:
    case 1148:
        if (validateOnly) add(113 + (number - 1143));
        break;
    case 1160:
    case 1161:
    case 1162:
    case 1163:
    case 1164: add(135 + (number - 1160)); break;
    case 1165: add(145); break;
    case 1166:
        if (validateOnly) add(143);
        break;
    case 1167: add(268); break;
    case 2105:
        if (worker->isLevel1()) {
            if (error.message.find("/CreationDate") != std::string::npos) add(119);
            if (validateOnly && error.message.find("/ModDate") != std::string::npos) add(120);
        }
        break;
    default: break;
    }
    // The layer is never asked to give up: a damaged file is read as far as it can be and
    // judged by the findings.
    return false;
}

} // namespace QXPDFFixUpNS
