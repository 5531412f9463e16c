/*
 * Serialises line fields into one line of operators, and ExtGStates into gs operators backed by
 * dictionaries in the content's resources. For each name, writeExtGStates looks up the state's
 * object with findByName, lets matchesDictionary decide whether its source dictionary can be
 * entered as it is, and otherwise enters one from buildDictionary. The state is only read: a name
 * changed on entry goes into the gs operator but not back into the state.
 */
#include "QXPDFEditGraphicStateWriter.h"

#include "qxpdf/QXPDFOperators.h"
#include "quillet/QXPDFEditExtGState.h"
#include "QXPDFEditExtGStateImpl.h"
#include "QXPDFEditGraphicStateImpl.h"

using namespace QXPDFNS;
using QXCommonNS::QXName;
using QXCommonNS::QXPtr;

namespace QXPDFEditNS::GraphicStateWriter {

void writeLineFields(QXPDFContent& out, const QXPDFEditGraphicStateImpl& s, unsigned mask) {
    std::string line;
    // The space goes in only between operators: width 2 and join 1 give a line of the form "2 w 1
    // j".
    auto add = [&line](const QXPDFOperator& op) {
        if (!line.empty())
            line += ' ';
        line += op.serialize();
    };
    if (mask & GS_LineWidth)
        add(QXPDFOperatorLineWidth(float(s.lineWidth)));
    if (mask & GS_LineCap)
        add(QXPDFOperatorLineCap(s.lineCap));
    if (mask & GS_LineJoin)
        add(QXPDFOperatorLineJoin(s.lineJoin));
    if (mask & GS_MiterLimit)
        add(QXPDFOperatorMiterLimit(float(s.miterLimit)));
    if (mask & GS_DashPattern)
        add(QXPDFOperatorDashPattern(s.dashPattern));
    if (!line.empty())
        out.append(line, true);
}

namespace {

// The values of an ExtGState still equal those of its dictionary.
bool matchesDictionary(const QXPDFEditExtGStateImpl& e) {
    if (!e.dictionary || !e.dictionary->isDictionary())
        return false;
    // Reading the dictionary afresh applies the same conversions and defaults as the first
    // reading, so exact comparison of the values works.
    QXPDFEditExtGStateImpl read;
    read.readDictionary(e.dictionary);
    return read.fillOpacity == e.fillOpacity && read.strokeOpacity == e.strokeOpacity &&
           read.blendModes == e.blendModes && read.overprintMode == e.overprintMode;
}

QXPtr<QXPDFObject> buildDictionary(const QXPDFEditExtGStateImpl& e) {
    QXPtr<QXPDFObject> dict = QXPDFObject::newDictionary();
    // The source keys are copied first so that entries not modelled here survive, and the state's
    // values then overwrite their own keys. The source dictionary itself stays unchanged.
    if (e.dictionary && e.dictionary->isDictionary()) {
        for (const QXPDFName& key : e.dictionary->getKeys())
            if (QXPtr<QXPDFObject> v = e.dictionary->getKey(key))
                dict->setKey(key, *v);
    }
    dict->setKey(QXPDFName(QXPDFNameEnum::Type), *QXPDFObject::newName(QXPDFName(QXPDFNameEnum::ExtGState)));
    dict->setKey(QXPDFName(QXPDFNameEnum::CA), *QXPDFObject::newReal(float(e.strokeOpacity)));
    dict->setKey(QXPDFName(QXPDFNameEnum::ca), *QXPDFObject::newReal(float(e.fillOpacity)));
    // One blend mode is written as a plain name, several as an array in order of preference.
    if (e.blendModes.size() == 1) {
        dict->setKey(QXPDFName(QXPDFNameEnum::BM), *QXPDFObject::newName(e.blendModes.front()));
    } else if (!e.blendModes.empty()) {
        QXPtr<QXPDFObject> modes = QXPDFObject::newArray();
        for (const QXPDFName& m : e.blendModes)
            modes->appendArrayItem(*QXPDFObject::newName(m));
        dict->setKey(QXPDFName(QXPDFNameEnum::BM), *modes);
    }
    dict->setKey(QXPDFName(QXPDFNameEnum::OPM), *QXPDFObject::newInteger(e.overprintMode));
    return dict;
}

const QXPDFEditExtGStateImpl* findByName(const QXPDFEditGraphicStateImpl& s, const QXName& name) {
    // Searches from the end, so the last added object wins if a name occurs twice.
    for (auto it = s.extGStates.rbegin(); it != s.extGStates.rend(); ++it)
        if ((*it)->getResourceName() == name)
            return implOf(it->get());
    return nullptr;
}

} // namespace

void writeExtGStates(QXPDFContent& out, const QXPDFEditGraphicStateImpl& s, const std::vector<QXName>& names) {
    for (const QXName& n : names) {
        if (n.isEmpty())
            continue;
        QXPDFName name = QXPDFName::fromQXName(n);
        // A name without an object still gets its gs operator, but nothing is entered into the
        // resources for it.
        if (const QXPDFEditExtGStateImpl* e = findByName(s, n)) {
            QXPDFName entered = matchesDictionary(*e) ? out.setResourceGS(*e->dictionary, name)
                                                      : out.setResourceGS(*buildDictionary(*e), name);
            if (!entered.isEmpty())
                name = entered;
        }
        out.append(QXPDFOperatorGraphicState(name).serialize(), true);
    }
}

} // namespace QXPDFEditNS::GraphicStateWriter
