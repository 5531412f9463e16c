/*
 * Holds graphics state parameters (opacities, blend modes, overprint) behind a facade whose data
 * lives in an implementation object. The values start at defaults and are then changed by the
 * setters or filled by readDictionary from a PDF ExtGState dictionary. The setters touch only the
 * stored fields, so a dictionary read earlier stays as it was. Opacities are taken only from 0 to
 * 1 on both paths.
 */
#include "quillet/QXPDFEditExtGState.h"

#include "QXPDFEditExtGStateImpl.h"

namespace QXPDFEditNS {

using QXCommonNS::QXName;
using QXCommonNS::QXPtr;
using QXPDFNS::QXPDFName;
using QXPDFNS::QXPDFNameEnum;
using QXPDFNS::QXPDFObject;

QXPDFEditExtGState::QXPDFEditExtGState(const QXName& resourceName) {
    auto* impl = new QXPDFEditExtGStateImpl();
    impl->resourceName = resourceName;
    setImplObject(impl);
}

// The copy has its own numbers and blend modes but shares the dictionary object with the source.
// The back pointer is set afterwards, so that the new implementation names this facade and not the
// one it was copied from.
QXPDFEditExtGState::QXPDFEditExtGState(const QXPDFEditExtGState& other) : QXPDFEditObject() {
    setImplObject(new QXPDFEditExtGStateImpl(*other.getImpl()));
    m_impl->facade = this;
}

QXPDFEditExtGState& QXPDFEditExtGState::operator=(const QXPDFEditExtGState& other) {
    if (this != &other) {
        *getImpl() = *other.getImpl();
        // The assignment above can bring over the other object's back pointer, so it is set to
        // this one again.
        m_impl->facade = this;
    }
    return *this;
}

QXPDFEditExtGStateImpl* QXPDFEditExtGState::getImpl() const { return static_cast<QXPDFEditExtGStateImpl*>(m_impl); }

QXPDFObject* QXPDFEditExtGState::getQXPDFGraphicState() const { return getImpl()->dictionary.get(); }
QXName QXPDFEditExtGState::getResourceName() const { return getImpl()->resourceName; }
void QXPDFEditExtGState::setResourceName(const QXName& name) { getImpl()->resourceName = name; }
float QXPDFEditExtGState::getOpacityFill() const { return static_cast<float>(getImpl()->fillOpacity); }
float QXPDFEditExtGState::getOpacityStroke() const { return static_cast<float>(getImpl()->strokeOpacity); }

void QXPDFEditExtGState::setOpacityFill(float value) {
    // A value outside the range is dropped, not clamped: 1.5 leaves the previous opacity in place.
    // NaN fails both comparisons and is dropped too.
    if (value >= 0.0f && value <= 1.0f) getImpl()->fillOpacity = value;
}

void QXPDFEditExtGState::setOpacityStroke(float value) {
    if (value >= 0.0f && value <= 1.0f) getImpl()->strokeOpacity = value;
}

const std::vector<QXPDFName>& QXPDFEditExtGState::getBlendMode() const { return getImpl()->blendModes; }
void QXPDFEditExtGState::setBlendMode(const std::vector<QXPDFName>& modes) { getImpl()->blendModes = modes; }
bool QXPDFEditExtGState::getOverPrintFill() const { return getImpl()->overprintFill; }
bool QXPDFEditExtGState::getOverPrintStroke() const { return getImpl()->overprintStroke; }
int QXPDFEditExtGState::getOverPrintMode() const { return getImpl()->overprintMode; }
void QXPDFEditExtGState::setOverPrintMode(int mode) { getImpl()->overprintMode = mode; }

// Entries that are absent or of the wrong type leave their fields unchanged, so on a new object
// they read as the defaults. The pointer is stored even when it turns out not to be a dictionary.
void QXPDFEditExtGStateImpl::readDictionary(QXPtr<QXPDFObject> dict) {
    dictionary = std::move(dict);
    if (!dictionary || !dictionary->isDictionary()) return;
    auto number = [this](QXPDFNameEnum key, double& out) {
        auto v = dictionary->getKey(QXPDFName(key));
        if (v && v->isNumber()) {
            const double d = v->getNumber();
            if (d >= 0.0 && d <= 1.0) out = d;
        }
    };
    number(QXPDFNameEnum::ca, fillOpacity);
    number(QXPDFNameEnum::CA, strokeOpacity);
    if (auto bm = dictionary->getKey(QXPDFName(QXPDFNameEnum::BM))) {
        // The list is replaced, not extended. BM can be one name or an array of names in order of
        // preference; array items that are not names are skipped.
        blendModes.clear();
        if (bm->isName()) {
            blendModes.push_back(bm->getPDFName());
        } else if (bm->isArray()) {
            for (int i = 0; i < bm->getArraySize(); ++i)
                if (auto item = bm->getArrayItem(i); item && item->isName()) blendModes.push_back(item->getPDFName());
        }
    }
    auto op = dictionary->getKey(QXPDFName(QXPDFNameEnum::op));
    auto OP = dictionary->getKey(QXPDFName(QXPDFNameEnum::OP));
    // With only OP true, both flags become true; with OP true and op false, stroke is true and
    // fill false.
    if (OP && OP->isBoolean()) overprintStroke = OP->getBool();
    // op defaults to OP.
    if (op && op->isBoolean()) overprintFill = op->getBool();
    else if (OP && OP->isBoolean()) overprintFill = OP->getBool();
    if (auto opm = dictionary->getKey(QXPDFName(QXPDFNameEnum::OPM)); opm && opm->isNumber())
        overprintMode = static_cast<int>(opm->getInteger());
}

} // namespace QXPDFEditNS
